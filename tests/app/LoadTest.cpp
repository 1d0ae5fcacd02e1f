// A few workstations at once on one server installation for a few seconds, each the real program in a process of
// its own running the daily mix: every text shown is either an ordinary answer or a specified refusal, and the
// databases hold what the workstations believe they stored.
#include "support/LoadRun.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace korvante;

TEST(LoadChild, RunsOneWorkstation)
{
    if (!test::load::isChild())
        GTEST_SKIP() << "run by LoadTest";
    EXPECT_EQ(test::load::runChild(), 0);
}

TEST(LoadTest, ThreeWorkstationsLoseNothingAndMeetNoUnspecifiedError)
{
    if (test::load::isChild())
        GTEST_SKIP() << "child run";
    if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != u"1"_qs)
        GTEST_SKIP() << "needs a Firebird server on 127.0.0.1 (KORVANTE_TEST_SERVER=1, scripts/firebird-server)";
    test::InstalledProgram installed({u"--server"_qs, u"--force"_qs, u"--formulas"_qs, u"2000"_qs},
                                     u"\\\\127.0.0.1\\k\\"_qs);
    ASSERT_TRUE(installed.isValid());
    test::load::LoadRun load(installed);
    load.addWorkstations(1, 3);
    // A short pause between actions, so that saves meet often.
    const test::load::Result result = load.run(1, 3, 12, 400, {u"--gtest_filter=LoadChild.RunsOneWorkstation"_qs});

    QStringList unspecified;
    for (const auto& [key, count] : result.unspecified)
        unspecified << QStringLiteral("%1: %2 (%3 times)").arg(key.first, key.second).arg(count);
    EXPECT_TRUE(unspecified.isEmpty()) << unspecified.join(u'\n').toStdString();
    EXPECT_FALSE(result.formulas.empty()) << "no formula was saved";
    const QStringList lost = load.differences(result);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u'\n').toStdString();
}

} // namespace
