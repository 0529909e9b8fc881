// The windows need a QApplication; the tests run offscreen.
#include "model/app_translation.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ANIMATIONS", "0");
    QApplication application(argc, argv);
    // The app's English: its catalogue gives the counts their form of one.
    hollowmere::AppTranslation english;
    english.install(std::nullopt);
    // Texts with digit grouping are compared as written in English, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
