/*
 * Checks that a QCoreApplication exists by the time tests run.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(Harness, ApplicationObjectExists)
{
    EXPECT_NE(QCoreApplication::instance(), nullptr);
}
