// When a quoted price is shown struck through: the cart's total and the
// editor's price follow the reply's discount, a cart line follows its own two
// prices.

#include "services/models/KvPriceTexts.h"

#include <gtest/gtest.h>

namespace {

std::optional<QString> text(const char *t)
{
    if (!t)
        return std::nullopt;
    return QString::fromUtf8(t);
}

} // namespace

TEST(KvPriceTexts, ATotalIsStruckWhileTheReplyNamesADiscount)
{
    struct Case {
        const char *discount;
        const char *full;
        const char *toPay;
        std::optional<QString> struck;
        QString price;
    };
    const Case cases[] = {
        {"5,00", "20,00", "15,00", QStringLiteral("20,00"), QStringLiteral("15,00")},
        // A discount without a full price still strikes: the empty text.
        {"5,00", nullptr, "15,00", QString(), QStringLiteral("15,00")},
        // Equal prices are struck too while a discount is named.
        {"0", "15,00", "15,00", QStringLiteral("15,00"), QStringLiteral("15,00")},
        {nullptr, "20,00", "15,00", std::nullopt, QStringLiteral("15,00")},
        {nullptr, "20,00", nullptr, std::nullopt, QStringLiteral("da verificare")},
    };
    for (const Case &c : cases) {
        OrderQuotationModel q;
        q.discount = text(c.discount);
        q.productPrice = text(c.full);
        q.productPriceDiscount = text(c.toPay);
        const KvPriceTexts t = KvPriceTexts::ofTotal(q);
        EXPECT_EQ(t.struck, c.struck) << (c.discount ? c.discount : "-") << " " << (c.full ? c.full : "-");
        EXPECT_EQ(t.price, c.price);
    }
    const KvPriceTexts none = KvPriceTexts::ofTotal(std::nullopt);
    EXPECT_EQ(none.struck, std::nullopt);
    EXPECT_EQ(none.price, QString());
}

TEST(KvPriceTexts, ALineIsStruckWhenItsTwoPricesDiffer)
{
    struct Case {
        const char *full;
        const char *toPay;
        std::optional<QString> struck;
    };
    const Case cases[] = {
        {"20,00", "15,00", QStringLiteral("20,00")},
        {"15,00", "15,00", std::nullopt},
        // An absent price counts as the empty text on both sides.
        {nullptr, "", std::nullopt},
        {"", nullptr, std::nullopt},
        {nullptr, "15,00", QString()},
        {"20,00", nullptr, QStringLiteral("20,00")},
    };
    for (const Case &c : cases) {
        OrderQuationProductDetailsModel line;
        line.productPrice = text(c.full);
        line.productPriceDiscount = text(c.toPay);
        const KvPriceTexts t = KvPriceTexts::ofLine(line);
        EXPECT_EQ(t.struck, c.struck) << (c.full ? c.full : "-") << " " << (c.toPay ? c.toPay : "-");
        EXPECT_EQ(t.price, line.productPriceDiscount.value_or(QString()));
    }
    EXPECT_EQ(KvPriceTexts::ofLine(std::nullopt).struck, std::nullopt);
}
