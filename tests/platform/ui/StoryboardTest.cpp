/*
 * Checks that a storyboard makes screens from registered scene names and that segues carry data
 * from one screen to the next. The fixture puts a Source screen inside a navigation controller and
 * registers three segues to the same details scene, differing only in how they show it. Performing
 * one makes the destination, lets the source prepare it, and then pushes or presents it. Source
 * notes what it was handed, and the tests compare those notes with the navigation stack and the
 * log.
 */
#include "platform/ui/Storyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record of the tests' own, passed as a shared pointer to show that a sender can carry data that
// is no QObject.
struct Series {
    QString title;
};

// A screen that notes what each segue hands it, as the screens' prepareForSegue do.
class Source : public LoggingViewController {
public:
    using LoggingViewController::LoggingViewController;

    struct Prepared {
        QString identifier;
        ViewController* destination = nullptr;
        ViewController* source = nullptr;
        QObject* object = nullptr;
        std::shared_ptr<Series> series;
        bool destinationLoaded = true;
    };
    QList<Prepared> prepared;

    // Whether the view is loaded has to be asked here, since showing the destination loads it soon
    // after. The record is null unless the sender carries a Series, and the object is null when it
    // carries a record.
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override {
        prepared.append({segue.identifier(), segue.destinationViewController(),
                         segue.sourceViewController(), sender.object(), sender.record<Series>(),
                         segue.destinationViewController()->isViewLoaded()});
    }
};

class Segues : public ::testing::Test {
protected:
    void SetUp() override {
        board.registerScene(QStringLiteral("Source"), [this](Storyboard&) {
            return new Source(QStringLiteral("source"), &log);
        });
        board.registerScene(QStringLiteral("Details"), [this](Storyboard&) {
            return new LoggingViewController(QStringLiteral("details"), &log);
        });
        // Makes the Source scene through the storyboard it is given, so that scene must be
        // registered by the time Root is made.
        board.registerScene(QStringLiteral("Root"), [](Storyboard& storyboard) {
            return new NavigationController(storyboard.instantiateViewController("Source"));
        });
        board.registerSegue(QStringLiteral("ShowDetails"), QStringLiteral("Details"),
                            StoryboardSegue::Kind::Push);
        board.registerSegue(QStringLiteral("ShowQuietly"), QStringLiteral("Details"),
                            StoryboardSegue::Kind::PushWithoutAnimation);
        board.registerSegue(QStringLiteral("VideoPlayer"), QStringLiteral("Details"),
                            StoryboardSegue::Kind::Modal);
        board.setInitialScene(QStringLiteral("Root"));
        window.setRootViewController(board.instantiateInitialViewController());
        navigation = qobject_cast<NavigationController*>(window.rootViewController());
        // The cast is not checked; it holds because Root is built around the Source scene.
        source = static_cast<Source*>(navigation->topViewController());
        window.show();
        // Showing the window has already logged the first appearance, which the tests don't want
        // to see.
        log.clear();
    }

    // Without a running event loop, objects marked with deleteLater would linger. They are deleted
    // here, while the log and the storyboard still exist.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed from last to first, so the window goes before the storyboard, the log
    // and the clock.
    ManualTimeSource clock;
    QStringList log;
    Storyboard board;
    Window window;
    NavigationController* navigation = nullptr;
    Source* source = nullptr;
};

} // namespace

TEST_F(Segues, ScenesAreMadeByClassNameAndKnowTheirStoryboard) {
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->objectName(), QStringLiteral("Root"));
    EXPECT_EQ(navigation->storyboard(), &board);
    EXPECT_EQ(source->storyboard(), &board);
    EXPECT_TRUE(board.hasScene(QStringLiteral("Details")));
    // An unregistered name gives null, so callers have to check the result.
    EXPECT_EQ(board.instantiateViewController(QStringLiteral("Nowhere")), nullptr);
}

TEST_F(Segues, EachKindShowsItsDestinationAfterPrepare) {
    struct Case {
        const char* identifier;
        bool pushed;
        bool animated;
    };
    const Case cases[] = {
        {"ShowDetails", true, true}, {"ShowQuietly", true, false}, {"VideoPlayer", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Both records are emptied for each case, so one note means one call to prepareForSegue.
        log.clear();
        source->prepared.clear();
        source->performSegue(QString::fromLatin1(c.identifier), source);
        ASSERT_EQ(source->prepared.size(), 1);
        const Source::Prepared& prepared = source->prepared.first();
        EXPECT_EQ(prepared.identifier, QString::fromLatin1(c.identifier));
        EXPECT_EQ(prepared.source, source);
        EXPECT_EQ(prepared.object, source);
        EXPECT_FALSE(prepared.destinationLoaded) << "prepared before its view loads";
        ViewController* destination = prepared.destination;
        EXPECT_EQ(destination->storyboard(), &board);
        if (c.pushed) {
            EXPECT_EQ(navigation->topViewController(), destination);
        } else {
            EXPECT_EQ(source->presentedViewController(), destination);
        }
        // A star in the log marks an animated appearance. The list is searched for the whole
        // entry, so "details.willAppear" does not match "details.willAppear*" and the quiet push
        // is told apart.
        const QString a = c.animated ? QStringLiteral("*") : QString();
        EXPECT_TRUE(log.contains("details.willAppear" + a)) << joined(log);
        // Lets an animated transition run to its end before the destination is asked whether it is
        // on screen.
        clock.advance(1.0);
        EXPECT_TRUE(destination->isOnScreen());
        // Going back without animation leaves the source on top at once, ready for the next case.
        if (c.pushed)
            navigation->popViewController(false);
        else
            source->dismissViewController(false);
    }
}

TEST_F(Segues, TheSenderIsAViewARecordOrAScreen) {
    // The three senders are a widget, a record and nothing at all, and their notes are read back
    // below in that order.
    QLabel cell;
    source->performSegue(QStringLiteral("ShowDetails"), &cell);
    navigation->popViewController(false);
    const auto series = std::make_shared<Series>(Series{QStringLiteral("Ægir")});
    source->performSegue(QStringLiteral("ShowDetails"), series);
    navigation->popViewController(false);
    source->performSegue(QStringLiteral("ShowDetails"), SegueSender());

    ASSERT_EQ(source->prepared.size(), 3);
    EXPECT_EQ(source->prepared.at(0).object, &cell);
    EXPECT_EQ(source->prepared.at(0).series, nullptr);
    EXPECT_EQ(source->prepared.at(1).object, nullptr);
    EXPECT_EQ(source->prepared.at(1).series, series);
    EXPECT_EQ(source->prepared.at(2).object, nullptr);
    EXPECT_EQ(source->prepared.at(2).series, nullptr);

    const SegueSender sender(series);
    // The record remembers its type: asking for a QString when it holds a Series gives null
    // instead of a wrong cast.
    EXPECT_EQ(sender.record<QString>(), nullptr) << "a record of another type is not handed out";
    EXPECT_EQ(SegueSender(&cell).objectAs<QLabel>(), &cell);
    // A QLabel is no ViewController, so the typed lookup gives null although the sender does have
    // an object.
    EXPECT_EQ(SegueSender(&cell).objectAs<ViewController>(), nullptr);
}

TEST_F(Segues, AnUnknownIdentifierDoesNothing) {
    source->performSegue(QStringLiteral("Nowhere"), source);
    // An unknown segue stops before prepareForSegue, so the source never sees a missing
    // destination.
    EXPECT_TRUE(source->prepared.isEmpty());
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST_F(Segues, APushWithoutANavigationControllerGoesNowhere) {
    auto* alone = new Source(QStringLiteral("alone"), &log);
    // This screen is made directly and not by the storyboard, so it has to be told where to look
    // up its segues.
    alone->setStoryboard(&board);
    window.setRootViewController(alone);
    alone->performSegue(QStringLiteral("ShowDetails"), alone);
    // The source is still asked to prepare, but the push finds no stack and must not turn into a
    // modal presentation.
    ASSERT_EQ(alone->prepared.size(), 1);
    EXPECT_EQ(alone->presentedViewController(), nullptr);
}

TEST_F(Segues, ASegueOfItsOwnClassPerformsItsOwnWay) {
    int performed = 0;
    // A local class can't use the variables of the function around it, so the counter is handed in
    // as a pointer.
    class Counting : public StoryboardSegue {
    public:
        Counting(const QString& identifier, ViewController* source, ViewController* destination,
                 int* count)
            : StoryboardSegue(identifier, source, destination)
            , m_count(count) {}
        // Replaces the showing step altogether, so it has to push the destination itself;
        // otherwise the stack would stay at one screen.
        void perform() override {
            ++*m_count;
            sourceViewController()->navigationController()->pushViewController(
                destinationViewController(), false);
        }

    private:
        int* m_count;
    };
    // This form takes a function that makes the segue in place of a kind. It holds a reference to
    // the local counter, so the segue may only be performed within this test.
    board.registerSegue(
        QStringLiteral("Custom"), QStringLiteral("Details"),
        [&performed](const QString& identifier, ViewController* from, ViewController* to) {
            return std::make_unique<Counting>(identifier, from, to, &performed);
        });
    source->performSegue(QStringLiteral("Custom"), source);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 2);
}
