#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Resources.h"
#include "tests/support/TestSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

// One application object for the whole program, offscreen, with the user's directories moved
// into a temporary folder so no test touches the real ones.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Death-test children run this main again: they share their parent's directories.
    QTemporaryDir tempHome;
    const QString home = qEnvironmentVariableIsEmpty("QVR_TEST_HOME")
                             ? tempHome.path()
                             : qEnvironmentVariable("QVR_TEST_HOME");
    qputenv("QVR_TEST_HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    ::testing::InitGoogleMock(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvr-tests"));
    initResources();
    BuildSettings::setCurrent(TestSettings::defaults());
    return RUN_ALL_TESTS();
}
