/*
 * Checks which speaker ids are accepted and how an accepted id, or an empty one, turns a take
 * folder's path into the speaker's.
 */
#include "check/SpeakerFolder.h"

#include <gtest/gtest.h>

TEST(SpeakerFolderTest, AnIdIsShortAndMadeOfLettersDigitsDashesAndUnderscores) {
    // The last two ids pin the limit: 32 characters pass, 33 fail. "previous" fails despite its
    // plain letters, as earlier takes are kept in a folder of that name.
    const struct {
        const char16_t* id;
        bool valid;
    } cases[] = {
        {u"anna", true},
        {u"S01-b_2", true},
        {u"", false},
        {u"previous", false},
        {u".recording", false},
        {u"a b", false},
        {u"a/b", false},
        {u"..", false},
        {u"李", false},
        {u"a|b", false},
        {u"~a", false},
        {u"abcdefghijklmnopqrstuvwxyz012345", true},
        {u"abcdefghijklmnopqrstuvwxyz0123456", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSpeakerId(QStringView(c.id)), c.valid)
            << QString::fromUtf16(c.id).toStdString();
    }
}

TEST(SpeakerFolderTest, ASpeakersFolderLiesInsideTheTakeFolderAndKeepsItsTrailingSlash) {
    // An empty id, though not valid, means no speaker: the path comes back unchanged.
    EXPECT_EQ(SpeakerFolderOf("/d/day1", ""), "/d/day1");
    EXPECT_EQ(SpeakerFolderOf("/d/day1/", ""), "/d/day1/");
    EXPECT_EQ(SpeakerFolderOf("/d/day1", "anna"), "/d/day1/anna");
    EXPECT_EQ(SpeakerFolderOf("/d/day1/", "anna"), "/d/day1/anna/");
}
