// Decoding the stored skin pictures, rendering the backgrounds and the per-frame copy.
#include "app/app.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t Sentinel = 0xDEADBEEFu; // no palette colour has bits 24-31 set

// A stored form made by the test: palette entry i of Grunge is (i, 255 - i, i / 2) except entry 0,
// Carbon's is (255 - i, i / 3, i); the index of pixel p is p mod 251 for Grunge, p mod 256 for Carbon.
std::vector<unsigned char> syntheticStoredForm() {
    std::vector<unsigned char> bytes(2 * SkinBlockBytes);
    for (int i = 0; i < 256; ++i) {
        bytes[size_t(3 * i)] = (unsigned char)i;
        bytes[size_t(3 * i + 1)] = (unsigned char)(255 - i);
        bytes[size_t(3 * i + 2)] = (unsigned char)(i / 2);
        bytes[size_t(SkinBlockBytes + 3 * i)] = (unsigned char)(255 - i);
        bytes[size_t(SkinBlockBytes + 3 * i + 1)] = (unsigned char)(i / 3);
        bytes[size_t(SkinBlockBytes + 3 * i + 2)] = (unsigned char)i;
    }
    bytes[0] = 172, bytes[1] = 142, bytes[2] = 44;
    for (int p = 0; p < SkinIndexBytes; ++p) {
        bytes[size_t(SkinPaletteBytes + p)] = (unsigned char)(p % 251);
        bytes[size_t(SkinBlockBytes + SkinPaletteBytes + p)] = (unsigned char)(p % 256);
    }
    return bytes;
}

class SkinBackgrounds : public ::testing::Test {
  protected:
    void SetUp() override {
        initSkins();
        // The pictures read their indices from the stored form: it stays for the whole test.
        static const std::vector<unsigned char> bytes = syntheticStoredForm();
        decodeSkinPicturesFrom(bytes.data(), bytes.size());
        std::fill(std::begin(skinState.grungePicture.background.pixels),
                  std::end(skinState.grungePicture.background.pixels), Sentinel);
        std::fill(std::begin(skinState.carbonPicture.background.pixels),
                  std::end(skinState.carbonPicture.background.pixels), Sentinel);
        chooseSkin(SkinGrunge);
    }
    void TearDown() override { chooseSkin(SkinGrunge); }
};

TEST_F(SkinBackgrounds, PaletteBytesAreUsedUnscaledRedFirst) {
    EXPECT_EQ(skinState.grungePicture.palette[0], 0xAC8E2Cu);
    EXPECT_EQ(skinState.grungePicture.palette[200], 0xC83764u); // (200, 55, 100)
    EXPECT_EQ(skinState.grungePicture.palette[255], 0xFF007Fu); // (255, 0, 127)
    EXPECT_EQ(skinState.carbonPicture.palette[0], 0xFF0000u);   // (255, 0, 0)
    EXPECT_EQ(skinState.carbonPicture.palette[255], 0x0055FFu); // (0, 85, 255)
}

TEST_F(SkinBackgrounds, IndicesAreWidenedAndCarbonFollowsGrunge) {
    for (int p : {0, 1, 250, 251, 799, 800, 479999}) {
        EXPECT_EQ(skinState.grungePicture.image[size_t(p)], p % 251) << p;
        EXPECT_EQ(skinState.carbonPicture.image[size_t(p)], p % 256) << p;
    }
}

TEST_F(SkinBackgrounds, FullRenderFillsBothBuffersWithPaletteColours) {
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    for (int p = 0; p < ScreenPixels; ++p) {
        ASSERT_EQ(skinState.grungePicture.background.pixels[p], skinState.grungePicture.palette[p % 251])
            << p;
        ASSERT_EQ(skinState.carbonPicture.background.pixels[p], skinState.carbonPicture.palette[p % 256])
            << p;
    }
}

TEST_F(SkinBackgrounds, IndexZeroIsAnOrdinaryColour) {
    // Pixel 0 and every 251st pixel of Grunge use index 0; they must show its colour, not stay behind.
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    EXPECT_EQ(skinState.grungePicture.background.pixels[0], 0xAC8E2Cu);
    EXPECT_EQ(skinState.grungePicture.background.pixels[251 * 1000], 0xAC8E2Cu);
    EXPECT_EQ(skinState.carbonPicture.background.pixels[256 * 3], 0xFF0000u);
}

TEST_F(SkinBackgrounds, PartialRenderCoversBothEndsAtTheDestination) {
    // Source columns 10..14, rows 20..22 land at columns 100..104, rows 200..202 and nowhere else.
    renderSkinBackgrounds(10, 20, 4, 2, 100, 200);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool inside = x >= 100 && x <= 104 && y >= 200 && y <= 202;
            const int s = (20 + y - 200) * 800 + (10 + x - 100);
            const uint32_t g = inside ? skinState.grungePicture.palette[s % 251] : Sentinel;
            const uint32_t c = inside ? skinState.carbonPicture.palette[s % 256] : Sentinel;
            ASSERT_EQ(skinState.grungePicture.background.at(x, y), g) << x << "," << y;
            ASSERT_EQ(skinState.carbonPicture.background.at(x, y), c) << x << "," << y;
        }
}

TEST_F(SkinBackgrounds, RestoreCopiesTheCurrentSkinsBackgroundWhole) {
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    struct Case {
        int skin;
        const FrameBuffer* expected;
    };
    // Any value other than 1 is Carbon; switching back and forth needs nothing rebuilt.
    for (Case c : {Case{1, &skinState.grungePicture.background}, Case{2, &skinState.carbonPicture.background},
                   Case{1, &skinState.grungePicture.background}, Case{0, &skinState.carbonPicture.background},
                   Case{7, &skinState.carbonPicture.background}}) {
        std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), Sentinel);
        chooseSkin(c.skin);
        restoreBackground();
        EXPECT_TRUE(std::equal(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels),
                               std::begin(c.expected->pixels)))
            << "skin " << c.skin;
    }
}

TEST_F(SkinBackgrounds, ShortStoredFormDecodesOnlyWhatItHas) {
    initSkins();
    std::vector<unsigned char> bytes = syntheticStoredForm();
    bytes.resize(SkinPaletteBytes + 10); // a Grunge palette and ten indices, no Carbon block
    const uint32_t carbonBefore = skinState.carbonPicture.palette[5];
    decodeSkinPicturesFrom(bytes.data(), bytes.size());
    EXPECT_EQ(skinState.grungePicture.palette[0], 0xAC8E2Cu);
    EXPECT_EQ(skinState.grungePicture.image[9], 9u);
    EXPECT_EQ(skinState.carbonPicture.palette[5], carbonBefore);
    // Rendering reads no further than the ten indices it has: the rest shows index 0.
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    EXPECT_EQ(skinState.grungePicture.background.at(9, 0), skinState.grungePicture.palette[9]);
    EXPECT_EQ(skinState.grungePicture.background.at(10, 0), 0xAC8E2Cu);
    EXPECT_EQ(skinState.grungePicture.background.at(799, 599), 0xAC8E2Cu);
}

TEST(StoredSkinPictures, AreTwoFullBlocksAndStartUpDecodesThem) {
    ASSERT_EQ(storedSkinPicturesSize(), size_t(2 * SkinBlockBytes));
    initSkins();
    EXPECT_EQ(skinState.pictures.skinImageWidth, 800);
    EXPECT_EQ(skinState.pictures.skinImageHeight, 600);
    EXPECT_EQ(skinState.grungePicture.image.size(), size_t(480000));
    EXPECT_EQ(skinState.carbonPicture.image.size(), size_t(480000));
    const unsigned char* b = storedSkinPictures();
    EXPECT_EQ(skinState.carbonPicture.palette[3], uint32_t(b[SkinBlockBytes + 9]) << 16 |
                                                      uint32_t(b[SkinBlockBytes + 10]) << 8 |
                                                      b[SkinBlockBytes + 11]);
    EXPECT_EQ(skinState.grungePicture.image[479999], uint32_t(b[SkinBlockBytes - 1]));
    EXPECT_EQ(skinState.carbonPicture.image[0], uint32_t(b[SkinBlockBytes + SkinPaletteBytes]));
}

TEST(SkinInProgram, ViewerFramesStartFromTheGrungeBackground) {
    headless::reset();
    headless::setFrameLimit(3000);
    // Escape taps until the program ends: the first ones may only end the intro, a later one the viewer.
    for (int frame = 5; frame < 2500; frame += 40)
        headless::keyTap(frame, platform::Key::Escape);
    ASSERT_EQ(runQuillmere(), 0);
    // The bottom of the page frame: nothing is drawn there over the background.
    const std::vector<uint32_t>& frame = headless::lastFrame();
    ASSERT_EQ(frame.size(), size_t(ScreenPixels));
    for (int y = 584; y < 600; ++y)
        for (int x = 300; x < 500; ++x)
            ASSERT_EQ(frame[size_t(y * 800 + x)], skinState.grungePicture.background.at(x, y))
                << x << "," << y;
}

} // namespace
