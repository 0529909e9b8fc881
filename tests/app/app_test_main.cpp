// The app's model runs on a Qt event loop: the tests get a QCoreApplication of their own.
#include "model/app_translation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The app's English: its catalogue gives the counts their form of one.
    hollowmere::AppTranslation english;
    english.install(std::nullopt);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
