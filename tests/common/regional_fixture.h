#pragma once
// Sets the regional format a test needs and restores the previous one after it.

#include <gtest/gtest.h>

#include "common/regional_format.h"

namespace qb {

class RegionalFixture : public ::testing::Test {
protected:
    void SetUp() override { saved_ = RegionalFormat::current(); }
    void TearDown() override { RegionalFormat::set_current(saved_); }
    static void use(QChar decimal, QChar thousands, int currency_format = RegionalFormat::after_spaced)
    {
        RegionalFormat f = RegionalFormat::neutral();
        f.decimal_separator = decimal;
        f.thousand_separator = thousands;
        f.currency_format = currency_format;
        f.date_separator = decimal == ',' ? QChar('/') : QChar('-');
        RegionalFormat::set_current(f);
    }

private:
    RegionalFormat saved_;
};

}  // namespace qb
