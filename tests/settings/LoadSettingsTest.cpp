#include "tests/settings/SettingsFixture.h"

#include <optional>
#include <ostream>

namespace {

// What a load leaves in the window; the defaults are those of a missing file.
struct LoadedState {
    std::string gameFolder{};
    std::string targetFolder{};
    std::string timerText = "250";
    int compression = 25;
    std::string compressionText = "25";
    bool minimized = false;
    SelectedAction action = SelectedAction::Disabled;
    bool firstRun = true;

    bool operator==(const LoadedState&) const = default;
};

void PrintTo(const LoadedState& state, std::ostream* out) {
    auto shown = [](const std::string& text) {
        return text.size() > 40 ? text.substr(0, 20) + "...(" + std::to_string(text.size()) + " chars)" : text;
    };
    *out << "{game \"" << shown(state.gameFolder) << "\", target \"" << shown(state.targetFolder) << "\", timer \""
         << state.timerText << "\", compression " << state.compression << " \"" << state.compressionText
         << "\", minimized " << state.minimized << ", " << ToString(state.action) << ", firstRun " << state.firstRun
         << "}";
}

LoadedState StateOf(const TFrmQuillmere& window) {
    return {window.EditUtSystemFolder.Text(),
            window.EditCopyScreenshotsFolder.Text(),
            window.SpinEditTimerInterVal.Text(),
            window.TrackBarJpgCompression.Position(),
            window.editJpgCompression.Text(),
            window.ChkBoxStartupMinimized.Checked(),
            ActionOf(window),
            window.FirstRun};
}

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // none: no settings file at all
    LoadedState expected;
};

std::string Settings(const std::string& lines) {
    return "[Settings]\r\n" + lines;
}

// A deterministic stand-in for a damaged file: every byte value, NULs too.
std::string BinaryNoise() {
    std::string noise;
    uint32_t state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    return noise;
}

const std::string kLongFolder = "C:\\" + std::string(2997, 'f');

class LoadSettingsTest : public SettingsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, AppliesEachKeyToItsControl) {
    if (GetParam().file) WriteSettingsFile(*GetParam().file);
    EXPECT_EQ(StateOf(*LoadedWindow()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LoadSettingsTest,
    testing::Values(
        LoadCase{"NoFile", std::nullopt, {}},
        LoadCase{"EmptyFile", "", {}},
        LoadCase{"AllKeys",
                 Settings("UT System Folder=C:\\Games\\UnrealTournament\\System\r\nScreenshot Folder=D:\\Shots\r\n"
                          "Timer=1000\r\nCompression=40\r\nMinimized=1\r\nConvert=0\r\nConvertmove=1\r\nmove=0\r\n"
                          "disable=0\r\nfirstrun=0\r\n"),
                 {.gameFolder = "C:\\Games\\UnrealTournament\\System",
                  .targetFolder = "D:\\Shots",
                  .timerText = "1000",
                  .compression = 40,
                  .compressionText = "40",
                  .minimized = true,
                  .action = SelectedAction::ConvertMove,
                  .firstRun = false}},
        LoadCase{"TimerZero", Settings("Timer=0\r\n"), {.timerText = "1"}},
        LoadCase{"TimerAboveRange", Settings("Timer=12345\r\n"), {.timerText = "9999"}},
        LoadCase{"TimerNegative", Settings("Timer=-5\r\n"), {.timerText = "1"}},
        LoadCase{"TimerWord", Settings("Timer=fast\r\n"), {.timerText = "250"}},
        LoadCase{"TimerCHex", Settings("Timer=0x1F4\r\n"), {.timerText = "500"}},
        LoadCase{"TimerCHexUpper", Settings("Timer=0X1f4\r\n"), {.timerText = "500"}},
        LoadCase{"TimerDollarHex", Settings("Timer=$1F4\r\n"), {.timerText = "500"}},
        LoadCase{"TimerLeadingBlank", Settings("Timer=\" 250\"\r\n"), {.timerText = "250"}},
        LoadCase{"TimerPlus", Settings("Timer=+7\r\n"), {.timerText = "7"}},
        LoadCase{"TimerAllBitsHex", Settings("Timer=$FFFFFFFF\r\n"), {.timerText = "1"}},
        LoadCase{"TimerOutOfInt32", Settings("Timer=2147483648\r\n"), {.timerText = "250"}},
        LoadCase{"TimerInt32Min", Settings("Timer=-2147483648\r\n"), {.timerText = "1"}},
        // The C form stands for "$" only as the value's first characters, and
        // "x" alone is no prefix at all.
        LoadCase{"TimerCHexAfterBlank", Settings("Timer=\" 0x1F4\"\r\n"), {.timerText = "250"}},
        LoadCase{"TimerXPrefix", Settings("Timer=x1F4\r\n"), {.timerText = "250"}},
        LoadCase{"TimerBareCPrefix", Settings("Timer=0x\r\n"), {.timerText = "250"}},
        LoadCase{"TimerDecimalPoint", Settings("Timer=12.5\r\n"), {.timerText = "250"}},
        LoadCase{"CompressionAboveRange", Settings("Compression=150\r\n"),
                 {.compression = 100, .compressionText = "100"}},
        LoadCase{"CompressionNegative", Settings("Compression=-5\r\n"), {.compression = 0, .compressionText = "0"}},
        LoadCase{"MinimizedWord", Settings("Minimized=true\r\n"), {.minimized = false}},
        LoadCase{"MinimizedTwo", Settings("Minimized=2\r\n"), {.minimized = true}},
        LoadCase{"MinimizedMinusOne", Settings("Minimized=-1\r\n"), {.minimized = true}},
        LoadCase{"FirstRunWord", Settings("firstrun=yes\r\n"), {.firstRun = true}},
        LoadCase{"QuotedValues",
                 Settings("UT System Folder=\"C:\\UT\\System\"\r\nScreenshot Folder='D:\\My Shots'\r\n"
                          "Compression=\"40\"\r\n"),
                 {.gameFolder = "C:\\UT\\System",
                  .targetFolder = "D:\\My Shots",
                  .compression = 40,
                  .compressionText = "40"}},
        LoadCase{"LongFolderCut", Settings("UT System Folder=" + kLongFolder + "\r\n"),
                 {.gameFolder = kLongFolder.substr(0, 2047)}},
        LoadCase{"EmptyValues", Settings("UT System Folder=\r\nTimer=\r\nCompression=\r\ndisable=\r\nfirstrun=\r\n"),
                 {}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Damaged and hand-edited files load what they hold, or defaults.
INSTANTIATE_TEST_SUITE_P(
    HostileFiles, LoadSettingsTest,
    testing::Values(
        LoadCase{"BinaryNoise", BinaryNoise(), {}},
        LoadCase{"NoiseBeforeTheSection", BinaryNoise() + "\r\n" + Settings("Timer=300\r\n"), {.timerText = "300"}},
        LoadCase{"MegabyteLine",
                 Settings("Screenshot Folder=" + std::string(1024 * 1024, 's') + "\r\nTimer=300\r\n"),
                 {.targetFolder = std::string(2047, 's'), .timerText = "300"}},
        LoadCase{"MegabyteLineWithoutEquals", std::string(1024 * 1024, 'z') + "\r\n" + Settings("Timer=300\r\n"),
                 {.timerText = "300"}},
        LoadCase{"NoSection", "Timer=300\r\nCompression=40\r\n", {}},
        LoadCase{"OtherSectionOnly", "[Options]\r\nTimer=300\r\nCompression=40\r\n", {}},
        LoadCase{"DuplicateKeys", Settings("Timer=300\r\nTimer=400\r\n"), {.timerText = "300"}},
        LoadCase{"OtherCase", "[SETTINGS]\r\nTIMER=300\r\nut system folder=C:\\UT\r\nCONVERTMOVE=1\r\nDISABLE=0\r\n",
                 {.gameFolder = "C:\\UT", .timerText = "300", .action = SelectedAction::ConvertMove}},
        LoadCase{"BlanksAroundNamesAndValues", Settings("  Timer  =   300   \r\nUT System Folder =  C:\\UT  \r\n"),
                 {.gameFolder = "C:\\UT", .timerText = "300"}},
        LoadCase{"BlanksInsideQuotes", Settings("Screenshot Folder=\"  D:\\Shots  \"\r\nTimer=\" 300 \"\r\n"),
                 {.targetFolder = "  D:\\Shots  ", .timerText = "250"}},
        LoadCase{"UnbalancedQuote", Settings("Timer=\"300\r\nCompression=40'\r\n"), {}},
        LoadCase{"LineFeedsOnly", "[Settings]\nTimer=300\nCompression=40\n",
                 {.timerText = "300", .compression = 40, .compressionText = "40"}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

struct ActionCase {
    const char* name;
    const char* convert;  // null: the key is missing
    const char* convertMove;
    const char* move;
    const char* disable;
    SelectedAction expected;
};

class ActionResolutionTest : public SettingsTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(ActionResolutionTest, TheLastActionKeyReadingTrueDecides) {
    std::string lines;
    auto add = [&](const char* key, const char* value) {
        if (value) lines += std::string(key) + "=" + value + "\r\n";
    };
    add("Convert", GetParam().convert);
    add("Convertmove", GetParam().convertMove);
    add("move", GetParam().move);
    add("disable", GetParam().disable);
    WriteSettingsFile(Settings(lines));
    EXPECT_EQ(ToString(ActionOf(*LoadedWindow())), std::string(ToString(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ActionResolutionTest,
    testing::Values(ActionCase{"AllMissing", nullptr, nullptr, nullptr, nullptr, SelectedAction::Disabled},
                    ActionCase{"Convert", "1", "0", "0", "0", SelectedAction::Convert},
                    ActionCase{"ConvertMove", "0", "1", "0", "0", SelectedAction::ConvertMove},
                    ActionCase{"Move", "0", "0", "1", "0", SelectedAction::Move},
                    ActionCase{"Disable", "0", "0", "0", "1", SelectedAction::Disabled},
                    ActionCase{"ConvertAloneDisableMissing", "1", nullptr, nullptr, nullptr, SelectedAction::Disabled},
                    ActionCase{"ConvertAndConvertMove", "1", "1", "0", "0", SelectedAction::ConvertMove},
                    ActionCase{"ConvertAndMove", "1", "0", "1", "0", SelectedAction::Move},
                    ActionCase{"AllTrue", "1", "1", "1", "1", SelectedAction::Disabled},
                    ActionCase{"AllFalse", "0", "0", "0", "0", SelectedAction::None},
                    ActionCase{"OnlyDisableFalse", nullptr, nullptr, nullptr, "0", SelectedAction::None},
                    ActionCase{"WordsReadAsDefaults", "yes", "on", "true", "no", SelectedAction::Disabled},
                    ActionCase{"NonZeroIsTrue", "-1", "0", "2", "0", SelectedAction::Move}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

}  // namespace
