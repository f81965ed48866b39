// The soak's measures, read from outside a program that leaks on request.

#include "tests/support/Driver.h"
#include "tests/soak/LeakKinds.h"
#include "tests/soak/ProcessResources.h"

#include <gtest/gtest.h>

namespace soak {
namespace {

using namespace driver;

using Growth = long long (*)(const ResourceCounts& before, const ResourceCounts& after);

// One row of the table: count leaks of one kind are asked for, and growth must reach atLeast in
// that measure's own unit. For memory the count is in KiB but the growth in bytes, so 2048 must
// show as at least 2048 * 1024 = 2097152.
struct LeakCase {
    const char* name;
    LeakKind kind;
    unsigned count;
    Growth growth;
    long long atLeast;
};

long long Gdi(const ResourceCounts& a, const ResourceCounts& b) { return b.gdiObjects - a.gdiObjects; }
long long User(const ResourceCounts& a, const ResourceCounts& b) { return b.userObjects - a.userObjects; }
long long GdiAndUser(const ResourceCounts& a, const ResourceCounts& b) { return Gdi(a, b) + User(a, b); }
long long Kernel(const ResourceCounts& a, const ResourceCounts& b) { return b.kernelHandles - a.kernelHandles; }
long long Private(const ResourceCounts& a, const ResourceCounts& b) { return b.privateBytes - a.privateBytes; }

class ProcessResources : public testing::TestWithParam<LeakCase> {};

TEST_P(ProcessResources, SeeALeakFromOutside) {
    const LeakCase& leak = GetParam();
    Process target(LEAK_TARGET_EXE, "", "");
    HWND window = WaitForTopLevelWindow(target.id(), kLeakTargetClass);
    ASSERT_NE(window, nullptr);

    // Taken only once the window is up, so that what the target creates on its way there does not
    // count as growth.
    ResourceCounts before = MeasureProcess(target.id());
    // A figure of 0 would mean that the measure does not work on this system, not that the process
    // holds nothing.
    EXPECT_GT(before.gdiObjects, 0);
    EXPECT_GT(before.userObjects, 0);
    EXPECT_GT(before.kernelHandles, 0);
    EXPECT_GT(before.privateBytes, 0);
    DWORD_PTR done = 0;
    // The message number selects the kind and wParam carries the count. The call waits for the
    // target's answer, so the leak is complete before the second measurement.
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_APP + static_cast<UINT>(leak.kind), leak.count, 0, SMTO_ABORTIFHUNG,
                                    5000, &done));
    // DefWindowProc answers 0 to messages in the WM_APP range, so a 1 shows that the target
    // handled this one itself.
    ASSERT_EQ(done, 1u);
    ResourceCounts after = MeasureProcess(target.id());

    EXPECT_GE(leak.growth(before, after), leak.atLeast);
}

INSTANTIATE_TEST_SUITE_P(
    Leaks, ProcessResources,
    testing::Values(LeakCase{"Fonts", LeakKind::Font, 20, &Gdi, 20},
                    // An icon is a USER object on Windows; under Wine its bitmaps are GDI objects.
                    LeakCase{"Icons", LeakKind::Icon, 20, &GdiAndUser, 20},
                    LeakCase{"Windows", LeakKind::Window, 20, &User, 20},
                    LeakCase{"Events", LeakKind::Event, 20, &Kernel, 20},
                    LeakCase{"FindHandles", LeakKind::FindHandle, 20, &Kernel, 20},
                    LeakCase{"Memory", LeakKind::KiB, 2048, &Private, 2048 * 1024}),
    [](const testing::TestParamInfo<LeakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soak
