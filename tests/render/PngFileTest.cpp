// PNG files through libpng: a round trip keeps every byte; unwritable paths and broken files
// are error lines naming the file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/PngFile.h"

namespace {

namespace fs = std::filesystem;

// Writes bitmaps with engine::PngFile, reads them back and compares size and bytes, then tries
// paths and files that must fail. Each test works in a scratch directory that SetUp creates and
// TearDown removes with its contents. Failures are checked twice: by the returned value and by the
// error line caught in a LogCapture.
class PngFileTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("stillcut_png_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PngFileTest, RoundTripKeepsEveryPixel) {
    for (glm::ivec2 size : {glm::ivec2(1, 1), glm::ivec2(37, 5), glm::ivec2(64, 129)}) {
        engine::Bitmap image(size.x, size.y);
        // Each channel gets its own pattern, so in the larger sizes swapped channels, flipped rows
        // or a lost alpha would show. Values wrap at 256: x = 63 gives 441, stored as 185.
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                image.Set(x, y,
                          {std::uint8_t(x * 7), std::uint8_t(y * 3), std::uint8_t((x ^ y) & 0xFF),
                           std::uint8_t(255 - x)});
        const std::string path = (dir / "round.png").string();
        ASSERT_TRUE(engine::PngFile::Write(path, image));
        const std::optional<engine::Bitmap> back = engine::PngFile::Read(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, size.x);
        EXPECT_EQ(back->height, size.y);
        EXPECT_EQ(back->rgba, image.rgba);
    }
}

TEST_F(PngFileTest, FailuresAreErrorLinesNotCrashes) {
    engine::LogCapture cap;
    engine::Bitmap image(4, 4);
    const std::string unwritable = (dir / "missing" / "shot.png").string();
    EXPECT_FALSE(engine::PngFile::Write(unwritable, image));
    EXPECT_TRUE(cap.ContainsError(unwritable));
    EXPECT_FALSE(engine::PngFile::Write((dir / "empty.png").string(), engine::Bitmap()));
    EXPECT_TRUE(cap.ContainsError("empty.png"));

    const std::string notPng = (dir / "not.png").string();
    std::ofstream(notPng) << "this is not a picture";
    EXPECT_FALSE(engine::PngFile::Read(notPng).has_value());
    EXPECT_TRUE(cap.ContainsError("not a PNG"));

    // A real PNG cut in half: libpng's own error reaches the log.
    engine::Bitmap big(200, 200);
    // Noise compresses badly, which keeps the file long enough for the cut to land in pixel data.
    // The cast keeps bits 24 to 31 of the product: i = 1 gives 158, i = 2 gives 60.
    for (size_t i = 0; i < big.rgba.size(); ++i) big.rgba[i] = std::uint8_t(i * 2654435761u >> 24);
    const std::string cut = (dir / "cut.png").string();
    ASSERT_TRUE(engine::PngFile::Write(cut, big));
    fs::resize_file(cut, fs::file_size(cut) / 2);
    EXPECT_FALSE(engine::PngFile::Read(cut).has_value());
    EXPECT_TRUE(cap.ContainsError("cut.png"));

    EXPECT_FALSE(engine::PngFile::Read((dir / "absent.png").string()).has_value());
    EXPECT_TRUE(cap.ContainsError("absent.png"));
}

}  // namespace
