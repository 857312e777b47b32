/*
 * Stands in for a real screen in tests and records the calls it gets, so the order across several
 * controllers can be read from one list. Appearance, loading and rotation go into the log through
 * one helper, while constraint updates and escapes are only counted.
 */
#pragma once

#include "platform/ui/ViewController.h"

#include <QStringList>

#include <string>

// Writes every lifecycle call into a shared log as "name.call", with "*" when animated, so a
// test compares the whole order at once.
class LoggingViewController : public ViewController {
public:
    // The log is not owned and has to outlive the controller. It may be null, and then only the
    // counters and rotations are kept.
    LoggingViewController(QString name, QStringList* log, QObject* parent = nullptr)
        : ViewController(parent)
        , m_name(std::move(name))
        , m_log(log) {
        setObjectName(m_name);
    }

    int viewDidLoadCount = 0;
    int updateConstraintsCount = 0;
    int escapeCount = 0;
    bool answersEscape = false;
    QList<InterfaceOrientation> rotations;

    void viewDidLoad() override {
        ++viewDidLoadCount;
        add(QStringLiteral("viewDidLoad"), false);
    }
    void viewWillAppear(bool animated) override { add(QStringLiteral("willAppear"), animated); }
    void viewDidAppear(bool animated) override { add(QStringLiteral("didAppear"), animated); }
    void viewWillDisappear(bool animated) override {
        add(QStringLiteral("willDisappear"), animated);
    }
    void viewDidDisappear(bool animated) override { add(QStringLiteral("didDisappear"), animated); }
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        rotations.append(orientation);
        add(QStringLiteral("willRotate"), false);
    }
    void updateViewConstraints() override { ++updateConstraintsCount; }
    // Counts the call either way. With answersEscape set it also dismisses itself without
    // animation and reports the escape as handled.
    bool performEscape() override {
        ++escapeCount;
        if (answersEscape)
            dismissViewController(false);
        return answersEscape;
    }

private:
    void add(const QString& call, bool animated) {
        // For a controller named home, an animated didAppear adds "home.didAppear*".
        if (m_log)
            m_log->append(m_name + u'.' + call + (animated ? QStringLiteral("*") : QString()));
    }

    QString m_name;
    QStringList* m_log;
};

// One text per log, so a failed comparison prints the calls readably.
inline std::string joined(const QStringList& log) {
    return log.join(QStringLiteral(", ")).toStdString();
}
