/*
 * Tests the Application object and its forms through real windows, dialogs and messages. A
 * DialogWatcher is set up before a box opens, because the call that opens it blocks until the box
 * is answered; afterwards the recorded dialogs are examined. The destruction tests call Terminate
 * and then Run, which ends at once and destroys the forms, so the interesting part happens inside
 * OnDestroy. They check that the form's handlers and its timer are silent by then while its
 * controls still exist and answer. The log-off tests end their process, so they run it as a death
 * test and leave their result in a file.
 */
#include "tests/support/DialogWatcher.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/TempDir.h"
#include "tests/vcl/TestForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using ApplicationTest = TestFormFixture;

TEST_F(ApplicationTest, MessageBoxIsOwnedByTheApplicationAndModalToTheForms) {
    // Answers the box with No, which must come back as the result of MessageBox.
    DialogWatcher watcher({IDNO});
    EXPECT_EQ(Application->MessageBox(L"Question?", L"Warning", MB_YESNO | MB_ICONQUESTION), IDNO);

    ASSERT_EQ(watcher.dialogs().size(), 1u);
    const DialogRecord& box = watcher.dialogs()[0];
    EXPECT_EQ(box.owner, Application->Handle());
    EXPECT_TRUE(IsMessageBox(box, "Warning", "Question?", DialogIcon::Question, {IDYES, IDNO}));
    const auto& disabled = box.disabledWindows;
    // The form is disabled while the box is open, which is what makes the box modal to it, and the
    // next check sees it enabled again afterwards.
    EXPECT_NE(std::find(disabled.begin(), disabled.end(), form->Handle()), disabled.end());
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

// A name that the A call would show in its best-fit form ("Alpha.png" for
// "Ālpha.png") would be another file's.
TEST_F(ApplicationTest, MessageBoxShowsCharactersOutsideTheCodePage) {
    DialogWatcher watcher;
    Application->MessageBox(L"Ālpha.png\rスクリーン.png", L"Warning", MB_OK);
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    // The watcher's record is UTF-8, whereas the call takes UTF-16. Had the text gone through the
    // code page, the Japanese characters would be lost here.
    EXPECT_EQ(watcher.dialogs()[0].text, "Ālpha.png\rスクリーン.png");
}

struct ExceptionCase {
    const char* message;
    const char* shown;  // in UTF-8, as the box shows it
};

class ShowExceptionTest : public ApplicationTest, public testing::WithParamInterface<ExceptionCase> {};

// A full stop is added only if the message doesn't already end in one: "Already ends." stays as it
// is.
TEST_P(ShowExceptionTest, ShowsTheMessageWithAFullStopUnderTheTitle) {
    DialogWatcher watcher;
    Application->ShowException(std::runtime_error(GetParam().message));
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_TRUE(IsMessageBox(watcher.dialogs()[0], "Test title", GetParam().shown, DialogIcon::Error, {IDOK}));
}

INSTANTIATE_TEST_SUITE_P(Messages, ShowExceptionTest,
                         testing::Values(ExceptionCase{"Unable to write to C:\\q.ini", "Unable to write to C:\\q.ini."},
                                         ExceptionCase{"Already ends.", "Already ends."},
                                         // An error's text is in the code page (1252 under Wine).
                                         ExceptionCase{"Unable to write to C:\\Caf\xE9 \x80\\q.ini",
                                                       "Unable to write to C:\\Café €\\q.ini."}));

// The failure is a function instead of a stored exception, because the cases throw unrelated
// types, one of them an int.
struct ThrownCase {
    const char* name;
    std::function<void()> fail;
    const char* shown;
};

class ThrownInAHandler : public ApplicationTest, public testing::WithParamInterface<ThrownCase> {};

// Whatever is thrown stops at the window procedure: unwinding through the
// system's frames would end the process.
TEST_P(ThrownInAHandler, IsShownAndTheLoopGoesOn) {
    int clicks = 0;
    form->Button.OnClick = [&](TObject*) {
        ++clicks;
        GetParam().fail();
    };
    DialogWatcher watcher;
    // Posted, not sent, so that the click is dispatched by ProcessMessages and the exception
    // starts beneath the message loop.
    PostMessageA(form->Button.Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();
    // The second click shows that the loop and the button still work after the first exception.
    PostMessageA(form->Button.Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(watcher.dialogs().size(), 2u);
    for (const DialogRecord& box : watcher.dialogs()) {
        EXPECT_TRUE(IsMessageBox(box, "Test title", GetParam().shown, DialogIcon::Error, {IDOK}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThrownInAHandler,
    testing::Values(ThrownCase{"StdException", [] { throw std::runtime_error("Handler failed"); }, "Handler failed."},
                    ThrownCase{"SomethingElse", [] { throw 42; }, "An unknown error occurred."}),
    [](const testing::TestParamInfo<ThrownCase>& info) { return info.param.name; });

TEST_F(ApplicationTest, CreateFormSetsTheReferenceBeforeOnCreateAndRunDestroysTheForms) {
    // The form noted this during its creation; looking at the reference now would not show when it
    // was set.
    EXPECT_TRUE(form->referenceSetAtCreate);
    EXPECT_EQ(Application->MainForm(), form);

    bool destroyedWithControls = false;
    // IsWindow inside the handler tells whether the child windows still existed when OnDestroy
    // ran.
    form->OnDestroy = [&](TObject*) { destroyedWithControls = IsWindow(form->Button.Handle()) != FALSE; };
    // Kept beforehand, as the form can't be asked for its handle once Run has destroyed it.
    HWND window = form->Handle();
    // With termination already requested, Run goes straight on to destroying the forms.
    Application->Terminate();
    Application->Run();
    EXPECT_TRUE(destroyedWithControls);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// The action that OnClose chooses, and what it must lead to.
struct CloseCase {
    TCloseAction action;
    bool visibleAfter;
    bool terminated;
};

class CloseTest : public ApplicationTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, TheMainFormsCloseActionDecides) {
    form->OnClose = [](TObject*, TCloseAction& action) {
        // The handler is given caHide as the default, so a handler that changes nothing closes the
        // main form.
        EXPECT_EQ(action, TCloseAction::caHide);
        action = GetParam().action;
    };
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    // For the main form caHide means ending the application: the window is still visible at this
    // point, but Terminated is set.
    EXPECT_EQ(form->Visible(), GetParam().visibleAfter);
    EXPECT_EQ(Application->Terminated(), GetParam().terminated);
}

INSTANTIATE_TEST_SUITE_P(Actions, CloseTest,
                         testing::Values(CloseCase{TCloseAction::caNone, true, false},
                                         CloseCase{TCloseAction::caHide, true, true}));

TEST_F(ApplicationTest, TimerTicksWhileEnabledAndStopsWhenDisabled) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        // Disables the timer from within its own tick, the case in which another tick could
        // already be on its way.
        if (++ticks == 3) timer.SetEnabled(false);
    };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps round. The 5 seconds keep a
    // timer that never ticks from hanging the test.
    while (timer.Enabled() && GetTickCount() - start < 5000) {
        Application->ProcessMessages();
        Sleep(5);
    }
    EXPECT_EQ(ticks, 3);
    // Five intervals of 10 ms, time enough for a timer still running to be noticed.
    Sleep(50);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 3);
}

// OnDestroy may run a message loop (a box); ticks there would reach a form
// that is going away.
TEST_F(ApplicationTest, AnOwnedTimerStopsBeforeTheFormsOnDestroy) {
    TTimer timer;
    // Ownership is what ties the timer to the form's destruction; the form doesn't otherwise know
    // this local timer.
    timer.SetOwner(*form);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    // Both results start with values that fail, so the test can't pass if OnDestroy never runs.
    bool enabledInOnDestroy = true;
    int ticksInOnDestroy = -1;
    form->OnDestroy = [&](TObject*) {
        enabledInOnDestroy = timer.Enabled();
        int before = ticks;
        // Runs a message loop as a box would, for twenty of the timer's intervals.
        DispatchMessagesFor(200);
        ticksInOnDestroy = ticks - before;
    };
    Application->Terminate();
    Application->Run();
    EXPECT_FALSE(enabledInOnDestroy);
    EXPECT_EQ(ticksInOnDestroy, 0);
}

// A tray icon's callback that arrives inside a box of OnDestroy must not
// show or pop up anything on the window that is going away.
TEST_F(ApplicationTest, AFormBeingDestroyedRunsNoMessageHandler) {
    constexpr UINT kAppMessage = WM_APP + 1;
    int handled = 0;
    form->SetMessageHandler(kAppMessage, [&](TMessage&) { ++handled; });
    SendMessageA(form->Handle(), kAppMessage, 0, 0);
    // Proves that the handler is connected; otherwise a count that doesn't grow later would mean
    // nothing.
    ASSERT_EQ(handled, 1);
    form->OnDestroy = [&](TObject*) { SendMessageA(form->Handle(), kAppMessage, 0, 0); };
    Application->Terminate();
    Application->Run();
    EXPECT_EQ(handled, 1);
}

// OnDestroy reads the controls (the settings are saved from them), and a
// control's own messages may share a number with an application message of
// the form: WM_USER is also the track bar's TBM_GETPOS.
TEST_F(ApplicationTest, AControlStillAnswersWhileItsFormIsBeingDestroyed) {
    // Answers 0, so if the slider's position query were taken for the form's message, the test
    // would read 0 instead of 40.
    form->SetMessageHandler(WM_USER, [](TMessage& message) { message.Result = 0; });
    form->Slider.SetRange(0, 100);
    form->Slider.SetPosition(40);
    int position = -1;
    form->OnDestroy = [&](TObject*) { position = form->Slider.Position(); };
    Application->Terminate();
    Application->Run();
    EXPECT_EQ(position, 40);
}

// What a box of OnDestroy still delivers to the form: "End task" posts a
// close request, and a click or a menu choice made just before arrives late.
// The controls inside a group box get theirs on their own windows, or
// through the group box, which passes notifications on to them.
struct LateMessageCase {
    const char* name;
    // Attaches a handler that counts its calls in `handled`.
    std::function<void(TTestForm& form, int& handled)> connect;
    UINT msg;
    // The parameters are functions because window handles and menu ids can be had only from the
    // form that the fixture creates later.
    std::function<WPARAM(TTestForm& form)> wParam;
    std::function<LPARAM(TTestForm& form)> lParam;
    // The window the message goes to; none: the form.
    std::function<HWND(TTestForm& form)> receiver = nullptr;
};

class LateMessage : public ApplicationTest, public testing::WithParamInterface<LateMessageCase> {};

TEST_P(LateMessage, RunsNoHandlerOfAFormBeingDestroyed) {
    const LateMessageCase& c = GetParam();
    int handled = 0;
    c.connect(*form, handled);
    HWND receiver = c.receiver ? c.receiver(*form) : form->Handle();
    // The same message is sent before and during destruction, so the form's state is the only
    // difference between the two.
    auto send = [&] { SendMessageA(receiver, c.msg, c.wParam(*form), c.lParam(*form)); };
    send();
    // Without this a wrongly built message would pass the test, because it would never be handled
    // at all.
    ASSERT_EQ(handled, 1) << "the message does not reach its handler";
    bool alive = false;
    form->OnDestroy = [&](TObject*) {
        send();
        // Looked at after the late message, which for the close request might have destroyed the
        // windows early.
        alive = IsWindow(form->Button.Handle()) != FALSE;
    };
    Application->Terminate();
    Application->Run();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(alive) << "the controls went before OnDestroy ended";
}

// The first cases go to the form itself, the later ones to a control in the group box or to the
// group box, which passes the scroll message on.
INSTANTIATE_TEST_SUITE_P(
    Messages, LateMessage,
    testing::Values(
        LateMessageCase{"CloseRequest",
                        [](TTestForm& form, int& handled) {
                            form.OnClose = [&handled](TObject*, TCloseAction& action) {
                                ++handled;
                                // Refuses the close. With the default action the first message
                                // would already terminate the application, before the test gets to
                                // OnDestroy.
                                action = TCloseAction::caNone;
                            };
                        },
                        WM_CLOSE, [](TTestForm&) -> WPARAM { return 0; }, [](TTestForm&) -> LPARAM { return 0; }},
        LateMessageCase{"MenuCommand",
                        [](TTestForm& form, int& handled) { form.Open.OnClick = [&handled](TObject*) { ++handled; }; },
                        WM_COMMAND, [](TTestForm& form) -> WPARAM { return form.Open.Id(); },
                        [](TTestForm&) -> LPARAM { return 0; }},
        LateMessageCase{"ButtonClicked",
                        [](TTestForm& form, int& handled) { form.Button.OnClick = [&handled](TObject*) { ++handled; }; },
                        WM_COMMAND, [](TTestForm&) -> WPARAM { return MAKEWPARAM(104, BN_CLICKED); },
                        [](TTestForm& form) { return reinterpret_cast<LPARAM>(form.Button.Handle()); }},
        LateMessageCase{"MouseMove",
                        [](TTestForm& form, int& handled) {
                            form.OnMouseMove = [&handled](TObject*, int, int) { ++handled; };
                        },
                        WM_MOUSEMOVE, [](TTestForm&) -> WPARAM { return 0; },
                        [](TTestForm&) -> LPARAM { return MAKELPARAM(5, 5); }},
        LateMessageCase{"MouseMoveToAnEditInAGroupBox",
                        [](TTestForm& form, int& handled) {
                            form.Field.OnMouseMove = [&handled](TObject*, int, int) { ++handled; };
                        },
                        WM_MOUSEMOVE, [](TTestForm&) -> WPARAM { return 0; },
                        [](TTestForm&) -> LPARAM { return MAKELPARAM(5, 5); },
                        [](TTestForm& form) { return form.Field.Handle(); }},
        LateMessageCase{"ScrollPassedOnByAGroupBox",
                        [](TTestForm& form, int& handled) {
                            // The scroll message carries the slider's handle and goes to its group
                            // box, so the count rises only if the box passes it on to the slider.
                            form.Slider.OnChange = [&handled](TObject*) { ++handled; };
                        },
                        WM_HSCROLL, [](TTestForm&) -> WPARAM { return TB_LINEDOWN; },
                        [](TTestForm& form) { return reinterpret_cast<LPARAM>(form.Slider.Handle()); },
                        [](TTestForm& form) { return form.Settings.Handle(); }},
        LateMessageCase{"FocusToATrackBarInAGroupBox",
                        [](TTestForm& form, int& handled) {
                            form.Slider.OnEnter = [&handled](TObject*) { ++handled; };
                        },
                        WM_SETFOCUS, [](TTestForm&) -> WPARAM { return 0; },
                        [](TTestForm&) -> LPARAM { return 0; },
                        [](TTestForm& form) { return form.Slider.Handle(); }}),
    [](const testing::TestParamInfo<LateMessageCase>& info) { return info.param.name; });

// A tray icon's callback can show a hidden form while a box is open: it must
// not take input before the box is answered.
TEST_F(ApplicationTest, AFormShownWhileABoxIsOpenStaysDisabledUntilItCloses) {
    form->Hide();
    bool shown = false;
    bool enabledWhileOpen = true;
    // The callback runs while the box is open, in place of a tray icon's message.
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        form->Show();
        shown = form->Visible();
        enabledWhileOpen = IsWindowEnabled(form->Handle()) != FALSE;
    });
    Application->MessageBox(L"Wait", L"Warning", MB_OK);
    // If the callback didn't run or the form didn't appear, the check of the enabled state would
    // be meaningless.
    ASSERT_TRUE(shown);
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

TEST_F(ApplicationTest, MessagesPostedWhileABoxIsOpenRunInsideIt) {
    TTimer timer;
    std::vector<bool> boxOpenAtTick;
    // Boxes have the system's dialog class #32770; the title tells this one from other dialogs.
    timer.OnTimer = [&](TObject*) { boxOpenAtTick.push_back(FindWindowA("#32770", "Warning") != nullptr); };
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        // The timer is never enabled, so this posted message is its only source of ticks.
        PostMessageA(timer.Handle(), WM_TIMER, TTimer::kTimerId, 0);
    });
    Application->MessageBox(L"Wait", L"Warning", MB_OK);
    // One entry, and true: the tick ran exactly once, before the box had closed.
    EXPECT_EQ(boxOpenAtTick, std::vector<bool>{true});
}

// Logging off ends the process once the session-end message returns, so the
// forms are destroyed, and their OnDestroy run, before that.
TEST(EndSessionTest, DestroysTheFormsAndEndsTheProcess) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string marker = std::string(temp) + "vcl-end-session-destroyed";
    // Removes what an aborted earlier run may have left, which would look like success.
    DeleteFileA(marker.c_str());
    // The statement runs in a separate process, so variables set in it are not visible here and
    // the file carries the result. The exit code must come from the session-end message itself: if
    // SendMessageA returned, the statement would end without exiting and the test would fail.
    EXPECT_EXIT(
        {
            Application->Initialize();
            Application->CreateForm(TestForm);
            TestForm->OnDestroy = [&](TObject*) { WriteWholeFile(marker, "destroyed"); };
            SendMessageA(Application->Handle(), WM_ENDSESSION, TRUE, 0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(FileExists(marker));
    DeleteFileA(marker.c_str());
}

// The first destruction is still in its OnDestroy (a box of it open) when
// the second log-off message comes.
TEST(EndSessionTest, ALogOffInsideOnDestroyDoesNotDestroyTheFormsAgain) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string marker = std::string(temp) + "vcl-end-session-destroys";
    DeleteFileA(marker.c_str());
    EXPECT_EXIT(
        {
            Application->Initialize();
            Application->CreateForm(TestForm);
            TestForm->OnDestroy = [&](TObject*) {
                // Appends a line for each run of OnDestroy, so a second destruction would leave
                // "destroyed" twice.
                std::string destroys = FileExists(marker) ? ReadWholeFile(marker) : "";
                WriteWholeFile(marker, destroys + "destroyed\n");
                // Sends the second log-off only on the first run; otherwise repeated destruction
                // would recurse without end instead of failing the comparison.
                if (destroys.empty()) SendMessageA(Application->Handle(), WM_ENDSESSION, TRUE, 0);
            };
            SendMessageA(Application->Handle(), WM_ENDSESSION, TRUE, 0);
        },
        testing::ExitedWithCode(0), "");
    // A missing file is read as empty, so the failure shows that OnDestroy did not run.
    EXPECT_EQ(FileExists(marker) ? ReadWholeFile(marker) : "", "destroyed\n");
    DeleteFileA(marker.c_str());
}

}  // namespace
