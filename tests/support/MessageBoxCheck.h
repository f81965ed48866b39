#pragma once
// The one check of a message box, for the boxes the dialog watcher records in
// this process (DialogRecord) and for those the driver reads in another
// (driver::MessageBoxInfo): its caption, text, icon and buttons (their ids in
// z-order). The failure tells what the box shows instead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

template <class Box>
testing::AssertionResult IsMessageBox(const Box& box, const std::string& caption, const std::string& text,
                                      decltype(Box::icon) icon, const std::vector<int>& buttonIds) {
    std::vector<int> shownIds;
    if constexpr (requires { box.ButtonIds(); }) {
        shownIds = box.ButtonIds();
    } else {
        shownIds = box.buttons;
    }
    if (box.caption == caption && box.text == text && box.icon == icon && shownIds == buttonIds)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the box shows " << testing::PrintToString(box.caption) << ", "
                                       << testing::PrintToString(box.text) << ", icon " << static_cast<long>(box.icon)
                                       << ", buttons " << testing::PrintToString(shownIds) << "; expected "
                                       << testing::PrintToString(caption) << ", " << testing::PrintToString(text)
                                       << ", icon " << static_cast<long>(icon) << ", buttons "
                                       << testing::PrintToString(buttonIds);
}
