// GoogleTest main for window tests: one QApplication for the whole run.
#include "Look.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qtui::look::ApplyToApplication(); // as the program does: the windows are tested as they look
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
