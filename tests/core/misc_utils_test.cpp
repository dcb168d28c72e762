/*
 * Checks the small helpers for number and date text, remapping, plane geometry, versions, screen
 * sizes, strings, consent and collision masks. They are mostly pure functions, so the tests
 * compare tables of inputs with exact results and look closely at rounding, ends of ranges and
 * unreadable text. The last test is different: it needs a harness for the stored preference and
 * resets the shared physics settings around its check.
 */
#include "core/misc_utils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/preferences.h"
#include "platform/physics/physics.h"
#include "platform/testing/harness.h"

using Nimbrel::Common::Misc::DateTime;
using Nimbrel::Common::Misc::DateTimeKind;
using Nimbrel::Common::Misc::Utils;

TEST(MiscUtilsTest, FormatFloatTable) {
    struct Case {
        float value;
        const char* text;
    };
    // The suffix is chosen before rounding: 1600 is 1.6 thousand and becomes "2k", while 999999
    // becomes "1000k" and does not move up to "1m". A decimal that rounds to zero is dropped, so
    // 99.96 reads "100". Negative numbers get no suffix.
    for (Case c : {Case{42.26f, "42.3"}, Case{7, "7"}, Case{250, "250"}, Case{1600, "2k"},
                   Case{999999, "1000k"}, Case{2600000, "3m"}, Case{7e9f, "7b"},
                   Case{-12345, "-12345"}, Case{99.96f, "100"}, Case{0.05f, "0.1"},
                   Case{3e21f, "3sp"}, Case{3e24f, "3sp"}, Case{5e36f, "5ud"}})
        EXPECT_EQ(Utils::FormatFloat(c.value), c.text) << c.value;
    EXPECT_EQ(Utils::FormatFloat(std::nanf("")), "");
}

TEST(MiscUtilsTest, StringToFloatIsTolerant) {
    // A comma counts as the decimal separator. Parentheses and a trailing minus both make the
    // number negative.
    EXPECT_FLOAT_EQ(Utils::StringToFloat("3,5"), 3.5f);
    EXPECT_FLOAT_EQ(Utils::StringToFloat("  -2.5e1 "), -25.0f);
    EXPECT_FLOAT_EQ(Utils::StringToFloat("(4)"), -4.0f);
    EXPECT_FLOAT_EQ(Utils::StringToFloat("7-"), -7.0f);
    EXPECT_THROW(Utils::StringToFloat("abc"), std::invalid_argument);
    EXPECT_THROW(Utils::StringToFloat(""), std::invalid_argument);
    // A second point rejects the whole text; the readable start "1.2" is not returned.
    EXPECT_THROW(Utils::StringToFloat("1.2.3"), std::invalid_argument);
}

TEST(MiscUtilsTest, RemapClampsAndAnEmptySourceRangeAnswersTheLowerEnd) {
    EXPECT_FLOAT_EQ(Utils::Math::Remap(5, 0, 10, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(Utils::Math::Remap(20, 0, 10, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(Utils::Math::Remap(-3, 0, 10, 0, 1), 0.0f);
    // The source range has no width, so dividing by it is impossible and the start of the target
    // range is the answer.
    EXPECT_FLOAT_EQ(Utils::Math::Remap(3, 2, 2, 5, 9), 5.0f);
    // The mapped value is 0.5, but it is then limited with a lower end of 1 and an upper end of 0,
    // which gives 1. A reversed target range therefore does not interpolate.
    EXPECT_FLOAT_EQ(Utils::Math::Remap(5, 0, 10, 1, 0), 1.0f);  // from2 > to2: always an end
    auto v = Utils::Math::Remap(glm::vec3(5, 20, -3), glm::vec3(0), glm::vec3(10), glm::vec3(0),
                                glm::vec3(1));
    EXPECT_EQ(v, glm::vec3(0.5f, 1, 0));
}

TEST(MiscUtilsTest, GeometryHelpers) {
    EXPECT_EQ(Utils::Math::GetProjection({2, 2}, {0, 0}, {4, 0}), glm::vec2(2, 0));
    // A line whose two points coincide has no direction, so the point itself is returned.
    EXPECT_EQ(Utils::Math::GetProjection({2, 2}, {1, 1}, {1, 1}), glm::vec2(1, 1));
    // Height is ignored: 3 * 3 + 4 * 4 is 25, although the points are 10 apart in y. The 2D form
    // below ignores z instead.
    EXPECT_FLOAT_EQ(Utils::Math::PlaneDistSquared({0, 5, 0}, {3, -5, 4}), 25.0f);
    EXPECT_FLOAT_EQ(Utils::Math::PlaneDistSquared2D({0, 0, 9}, {3, 4, -9}), 25.0f);
    EXPECT_TRUE(Utils::Math::IsPlaneDistCloser({0, 0, 0}, {3, 0, 4}, 5.01f));
    // The distance is exactly 5, so the farther test includes its limit.
    EXPECT_TRUE(Utils::Math::IsPlaneDistFarther({0, 0, 0}, {3, 0, 4}, 5.0f));
}

TEST(MiscUtilsTest, VersionsCompareInOrder) {
    // A leading "v" and trailing text are accepted. The third number comes back as 0 even when the
    // text has one.
    EXPECT_EQ(Utils::App::ParseVersion("v1.12.3 beta"), std::make_tuple(1, 12, 0));
    EXPECT_EQ(Utils::App::ParseVersion("3.4.5-rc"), std::make_tuple(3, 4, 0));
    EXPECT_EQ(Utils::App::ParseVersion("2.7"), std::make_tuple(2, 7, 0));
    EXPECT_THROW(Utils::App::ParseVersion("7"), std::invalid_argument);
    EXPECT_THROW(Utils::App::ParseVersion("1.x2-"), std::invalid_argument);
    EXPECT_THROW(Utils::App::ParseVersion("1..2"), std::invalid_argument);
    EXPECT_TRUE(Utils::App::IsVersionPlayable("1.5", "2.0"));  // a later major wins
    EXPECT_FALSE(Utils::App::IsVersionPlayable("1.6", "1.5.9"));
    EXPECT_TRUE(Utils::App::IsVersionPlayable("1.5.2", "1.5.1"));  // the patch is not compared
    EXPECT_TRUE(Utils::App::IsVersionPlayable("1.5.1", "1.5.1"));
}

TEST(MiscUtilsTest, UIScreenSizeRoundsHalvesToEven) {
    // The width is set to 750 and the height follows: 750 * 1920 / 1080 is 1333.3. The squarer
    // 1440 x 1800 screen is fixed by its height of 1334, and 1334 * 0.8 gives a width of 1067.
    EXPECT_EQ(Utils::UI::UIScreenSize(1080, 1920), glm::vec2(750, 1333));
    EXPECT_EQ(Utils::UI::UIScreenSize(1440, 1800), glm::vec2(1067, 1334));
    EXPECT_EQ(Utils::UI::UIScreenSize(1920, 1080), glm::vec2(1333, 750));
    // 1250.5 and 1251.5 before rounding.
    EXPECT_EQ(Utils::UI::UIScreenSize(1500, 2501), glm::vec2(750, 1250));
    EXPECT_EQ(Utils::UI::UIScreenSize(1500, 2503), glm::vec2(750, 1252));
    // Coordinates scale with the rounded size: 540 / 1080 * 750 is 375, and 960 / 1920 * 1333 is
    // 666.5. The result itself is not rounded.
    EXPECT_EQ(Utils::UI::InputToVirtualCoords({540, 960}, 1080, 1920), glm::vec2(375, 666.5f));
    EXPECT_THROW(Utils::UI::UIScreenSize(0, 10), std::invalid_argument);
}

TEST(MiscUtilsTest, CyrillicOnCodePoints) {
    EXPECT_TRUE(Utils::String::DoesContainCyrillicSymbols("abc \xD0\x96"));  // Zhe
    EXPECT_TRUE(Utils::String::DoesContainCyrillicSymbols("\xD0\x81"));      // capital Io
    EXPECT_FALSE(
        Utils::String::DoesContainCyrillicSymbols("\xD1\x91"));  // small io is not in the set
    // An accented Latin letter also takes two bytes in UTF-8, so being outside ASCII is not enough
    // to count as Cyrillic.
    EXPECT_FALSE(Utils::String::DoesContainCyrillicSymbols("hello \xC3\xA9"));
    EXPECT_FALSE(Utils::String::DoesContainCyrillicSymbols("\xD0"));  // cut short
}

TEST(MiscUtilsTest, RandomStringAlphabet) {
    auto s = Utils::String::RandomString(64);
    ASSERT_EQ(s.size(), 64u);
    for (char c : s) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    EXPECT_EQ(Utils::String::RandomString(0), "");
}

TEST(MiscUtilsTest, UnixConversions) {
    // The text is in milliseconds and its fraction is lost: 1500.4 counts as 1500.
    DateTime t = Utils::Time::UnixTimestampToDateTime("1500.4");
    EXPECT_EQ(t.Kind, DateTimeKind::Utc);
    EXPECT_EQ(t.Ticks, DateTime::UnixEpochTicks + 1500 * DateTime::TicksPerMillisecond);
    DateTime odd{DateTime::UnixEpochTicks + 12345678, DateTimeKind::Utc};  // 1234.5678 ms
    // The part below a millisecond is cut off, since rounding would have given 1235.
    EXPECT_EQ(Utils::Time::ConvertDateTimeToUnixTimestamp(odd), 1234.0);
    EXPECT_THROW(Utils::Time::UnixTimestampToDateTime("soon"), std::invalid_argument);
    // SecondsNow counts from year 1; today is well past 2020-01-01 (63,713,433,600 s).
    EXPECT_GT(Utils::Time::SecondsNow(), 63713433600.0);
    double back = Utils::Time::ConvertDateTimeToUnixTimestamp(Utils::Time::Now());
    // Both readings must agree within a second whatever the time zone, so converting a local time
    // has to take its offset out first.
    EXPECT_NEAR(
        back,
        static_cast<double>(Utils::Time::ConvertDateTimeToUnixTimestamp(Utils::Time::UtcNow())),
        1000.0);
}

TEST(MiscUtilsTest, ConsentAndLayerMask) {
    platform::testing::Harness h;
    EXPECT_FALSE(Utils::App::GdprConsent());
    Utils::App::SetGdprConsent(true);
    EXPECT_TRUE(Utils::App::GdprConsent());
    EXPECT_EQ(platform::Preferences::GetInt("GDPRConsent"), 1);
    Utils::App::SetGdprConsent(false);
    EXPECT_FALSE(Utils::App::GdprConsent());

    // Collision settings are shared by the whole process. They are reset before the check so that
    // earlier changes don't count, and after it so that the ignored pair does not leak into other
    // tests.
    platform::Physics::ResetSettings();
    platform::Physics::IgnoreLayerCollision(8, 9);
    // All 32 bits start set, and each ignored layer clears its own bit: here only bit 9 is
    // missing.
    EXPECT_EQ(Utils::GetPhysicsLayerMask(8), 0xFFFFFFFFu & ~(1u << 9));
    platform::Physics::ResetSettings();
}
