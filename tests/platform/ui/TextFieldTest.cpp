/*
 * Types, tabs and clicks through a small login form and checks what the text fields show, where
 * the focus goes and when their hooks run. The hooks decide as well as observe: a begin hook can
 * keep the focus away, and a return hook can pass it on. Most checks depend on which widget has
 * the focus, so the window has to be active before a test begins.
 */
#include "platform/ui/TextField.h"
#include "platform/ui/Button.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two fields and a button in one window, which owns them. The focus order is set explicitly and
// ends at the button, so tabbing also leaves the fields.
class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 200);
        username = new TextField(&window);
        username->setObjectName("username");
        username->setGeometry(10, 10, 200, 30);
        password = new TextField(&window);
        password->setObjectName("password");
        password->setGeometry(10, 50, 200, 30);
        login = new Button(&window);
        login->setGeometry(10, 90, 200, 30);
        TextField::setFocusOrder({username, password, login});
        window.show();
        QApplication::setActiveWindow(&window);
        // Qt gives widgets the keyboard focus only in an active window, so without this wait the
        // focus checks could fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    TextField* username = nullptr;
    TextField* password = nullptr;
    Button* login = nullptr;
};

} // namespace

TEST_F(FormWindow, ASecureFieldNeverShowsItsTextNotEvenTheFirstCharacter) {
    password->setSecureTextEntry(true);
    EXPECT_TRUE(password->isSecureTextEntry());
    ASSERT_TRUE(password->becomeFirstResponder());
    QTest::keyClick(password, Qt::Key_S);
    // Checked after a single key, since some password fields show the last character for a moment
    // before masking it.
    EXPECT_EQ(password->text(), "s");
    EXPECT_NE(password->displayText(), "s");
    QTest::keyClicks(password, "ecret");
    EXPECT_EQ(password->text(), "secret");
    EXPECT_FALSE(password->displayText().contains("secret"));
    // One masking character stands for each typed one, so the length still shows.
    EXPECT_EQ(password->displayText().size(), 6);
}

TEST_F(FormWindow, PlaceholderAndItsColour) {
    username->setPlaceholder("User name");
    username->setPlaceholderColor(Qt::lightGray);
    EXPECT_EQ(username->placeholderText(), "User name");
    EXPECT_EQ(username->palette().color(QPalette::PlaceholderText), QColor(Qt::lightGray));
}

TEST_F(FormWindow, TabFollowsTheFocusOrderAndBeginEditingRunsOnEachEntry) {
    QStringList began;
    // Notes which field is asked and lets the edit begin. Both fields share it, so the list also
    // keeps the order.
    const auto note = [&](TextField& field) {
        began << field.objectName();
        return true;
    };
    username->setShouldBeginEditing(note);
    password->setShouldBeginEditing(note);
    // The window gave the first field the focus when it came to the front: no edit yet.
    ASSERT_TRUE(username->becomeFirstResponder());
    EXPECT_TRUE(began.isEmpty());
    // Keys go to whichever widget has the focus at that moment, so each step starts from where the
    // last one really ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), password);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), login);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), password);
    QTest::mouseClick(username, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), username);
    // Password comes twice, once by Tab from the user name and once by Backtab from the button.
    // The button has no hook and leaves no entry.
    EXPECT_EQ(began, QStringList({"password", "password", "username"}));

    // A window that comes back to the front is no new edit.
    QApplication::setActiveWindow(nullptr);
    // The focus returns to the user name with the window, but the list stays at three.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(username->hasFocus());
    EXPECT_EQ(began.size(), 3);
}

TEST_F(FormWindow, ARefusedBeginKeepsTheFocusAway) {
    password->setShouldBeginEditing([](TextField&) { return false; });
    EXPECT_FALSE(password->becomeFirstResponder());
    EXPECT_FALSE(password->hasFocus());
    // The mouse is a second way in and must ask the same hook as becomeFirstResponder.
    QTest::mouseClick(password, Qt::LeftButton);
    EXPECT_FALSE(password->hasFocus());
}

TEST_F(FormWindow, ReturnRunsTheReturnHook) {
    QStringList returned;
    // Moves the focus from within the hook, while the key press is still being handled.
    username->setShouldReturn([&](TextField& field) {
        returned << field.objectName();
        password->becomeFirstResponder();
        return true;
    });
    password->setShouldReturn([&](TextField& field) {
        returned << field.objectName();
        field.resignFirstResponder();
        return true;
    });
    username->becomeFirstResponder();
    QTest::keyClicks(username, "anna");
    QTest::keyClick(username, Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus());
    // Enter on the keypad is a different key in Qt from Return, and both must run the hook.
    QTest::keyClick(password, Qt::Key_Enter);
    EXPECT_FALSE(password->hasFocus());
    EXPECT_EQ(returned, QStringList({"username", "password"}));
    // The Return key itself leaves nothing in the text.
    EXPECT_EQ(username->text(), "anna");
}
