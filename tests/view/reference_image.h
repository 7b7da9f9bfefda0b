#pragma once
// Compares a rendered image with its reference in tests/data/rendering. References are written only
// when VEXIL_UPDATE_REFERENCES=1; a missing reference or a size mismatch fails; a failure writes the
// actual image and a difference image into rendering-failures/ under the test's working folder.
#include "../support/test_support.h"

#include <QFontDatabase>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// Loads the repository's test font once; its family name is "DejaVu Sans".
inline void loadTestFont() {
    static const bool loaded = QFontDatabase::addApplicationFont(QString::fromStdString(
                                   (testDataDir() / "fonts/DejaVuSans.ttf").string())) >= 0;
    ASSERT_TRUE(loaded);
}

// channelTolerance: largest difference per channel that still counts as equal; allowedDiffering:
// pixels that may differ beyond it.
inline void expectMatchesReference(const QImage& actualImage, const std::string& name, int channelTolerance,
                                   int allowedDiffering) {
    const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
    const std::filesystem::path reference = testDataDir() / "rendering" / (name + ".png");
    const char* update = std::getenv("VEXIL_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(actual.save(QString::fromStdString(reference.string()), "png"));
        return;
    }
    QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull()) << "missing reference " << reference
                                    << " (VEXIL_UPDATE_REFERENCES=1 writes it)";
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), actual.size()) << name;
    QImage difference(actual.size(), QImage::Format_RGB32);
    difference.fill(Qt::white);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            if (d > channelTolerance) {
                ++differing;
                difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    if (differing > allowedDiffering) {
        const std::filesystem::path out = std::filesystem::current_path() / "rendering-failures";
        std::filesystem::create_directories(out);
        actual.save(QString::fromStdString((out / (name + "-actual.png")).string()));
        difference.save(QString::fromStdString((out / (name + "-difference.png")).string()));
        ADD_FAILURE() << name << ": " << differing << " pixels differ (allowed " << allowedDiffering
                      << "); actual and difference images in " << out;
    }
}

} // namespace testing_support
