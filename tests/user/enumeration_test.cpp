// Enumerating windows, as the search for an open Display Properties dialog
// does it.
#include <cstring>

#include "user/machine_windows.h"
#include "user_fixture.h"

namespace {

// One instance travels through both callbacks as their LPARAM. The visit lists are there to show
// how far each walk went, not only what it found.
struct Search {
    std::vector<HWND> visitedTop;
    std::vector<HWND> visitedChildren;
    HWND found = nullptr;
};

// Returning FALSE at the wanted class ends the walk and makes EnumChildWindows return FALSE too.
// That result is what findDialog takes as a match.
BOOL CALLBACK findPreviewArea(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    search->visitedChildren.push_back(child);
    char name[256];
    GetClassNameA(child, name, sizeof name);
    return std::strcmp(name, "SSDemoParent") != 0;
}

BOOL CALLBACK findDialog(HWND top, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    search->visitedTop.push_back(top);
    // The same param is passed on, so the inner walk writes to the same Search. A window without a
    // match gives TRUE here, and the outer walk goes on to the next one.
    if (!EnumChildWindows(top, findPreviewArea, param)) {
        search->found = top;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

class Enumeration : public UserTest {
protected:
    Search search() {
        Search s;
        EnumWindows(findDialog, reinterpret_cast<LPARAM>(&s));
        return s;
    }
};

TEST_F(Enumeration, FindsTheDialogThatHoldsANestedPreviewArea) {
    makeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 800, 600}, nullptr, "Program");
    HWND dialog = platform::user::openDisplayPropertiesWindow(RECT{100, 50, 506, 506});
    // Windows are visited from the top down and the newest lies on top. This one is therefore seen
    // first, the dialog second, and "Program" is never reached.
    makeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, nullptr, "Later");
    Search s = search();
    EXPECT_EQ(s.found, dialog);
    char title[64];
    GetWindowTextA(s.found, title, sizeof title);
    EXPECT_STREQ(title, "Display Properties");
    // The preview area sits in a page of the dialog, not directly in it.
    HWND preview = s.visitedChildren.back();
    // The last child visited is the match itself, since the walk ended there. Its grandparent is
    // the dialog, so a search limited to direct children would miss it.
    EXPECT_NE(GetParent(preview), dialog);
    EXPECT_EQ(GetParent(GetParent(preview)), dialog);
    // Both walks stopped at the match.
    EXPECT_EQ(s.visitedTop.back(), dialog);
    EXPECT_EQ(s.visitedTop.size(), 2u);  // "Later" is on top, then the dialog
}

// The dialog opened last lies on top, so it is met first and the older one is not visited at all.
TEST_F(Enumeration, StopsAtTheFirstOfTwoDialogs) {
    platform::user::openDisplayPropertiesWindow(RECT{0, 0, 400, 400});
    HWND newer = platform::user::openDisplayPropertiesWindow(RECT{10, 10, 410, 410});
    Search s = search();
    EXPECT_EQ(s.found, newer);
    EXPECT_EQ(s.visitedTop.size(), 1u);
}

// Without a match neither walk is cut short: the one window and its one child are both visited,
// and found stays null.
TEST_F(Enumeration, FindsNothingWithoutADialog) {
    HWND window = makeWindow();
    makeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, window);
    Search s = search();
    EXPECT_EQ(s.found, nullptr);
    EXPECT_EQ(s.visitedTop.size(), 1u);
    EXPECT_EQ(s.visitedChildren.size(), 1u);
}

// The child a is followed by its own child a1 before its sibling b, although both walks over a and
// b start from the same parent.
TEST_F(Enumeration, ChildrenComeDepthFirst) {
    HWND top = makeWindow();
    HWND a = makeWindow(WS_CHILD, {0, 0, 1, 1}, top);
    HWND a1 = makeWindow(WS_CHILD, {0, 0, 1, 1}, a);
    HWND b = makeWindow(WS_CHILD, {0, 0, 1, 1}, top);
    std::vector<HWND> order;
    EXPECT_TRUE(EnumChildWindows(top, [](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&order)));
    EXPECT_EQ(order, (std::vector<HWND>{a, a1, b}));
}

TEST_F(Enumeration, AClosedDialogIsGoneAtOnce) {
    HWND dialog = platform::user::openDisplayPropertiesWindow(RECT{0, 0, 400, 400});
    // No message loop runs between the post and the check, so a dialog that belongs to another
    // program has to handle the close at once.
    EXPECT_TRUE(PostMessageA(dialog, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(search().found, nullptr);
}

TEST_F(Enumeration, ClassNamesAreTruncatedToTheBuffer) {
    HWND dialog = platform::user::openDisplayPropertiesWindow(RECT{0, 0, 400, 400});
    char name[4];
    // Four bytes hold three characters and the terminating null, so the dialog class "#32770" is
    // cut to "#32". The returned length leaves the null out.
    EXPECT_EQ(GetClassNameA(dialog, name, sizeof name), 3);
    EXPECT_STREQ(name, "#32");
    // A made-up handle gives 0, the value that signals failure.
    EXPECT_EQ(GetClassNameA(reinterpret_cast<HWND>(0x4321), name, sizeof name), 0);
}

TEST_F(Enumeration, AForeignDialogTakesTheForegroundFromTheProgram) {
    HWND window = makeWindow();
    drain();
    // The program's window was activated when it was made. Those messages are forgotten here, so
    // that the three below are the ones caused by losing the foreground.
    clearSeen();
    platform::user::openDisplayPropertiesWindow(RECT{0, 0, 400, 400});
    std::vector<Seen> lost = seen({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP});
    ASSERT_EQ(lost.size(), 3u);
    for (const Seen& s : lost) {
        EXPECT_EQ(s.window, window);
        // For all three messages a low word of 0 means inactive: WA_INACTIVE for WM_ACTIVATE and
        // FALSE for the other two.
        EXPECT_EQ(LOWORD(s.wParam), 0);
    }
}
