#pragma once
// What LeakTarget leaks on WM_APP + kind.

constexpr char kLeakTargetClass[] = "LeakTarget";

enum class LeakKind { Font, Icon, Window, Event, FindHandle, KiB };
constexpr unsigned kLeakKinds = 6;
