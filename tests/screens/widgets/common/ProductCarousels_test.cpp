/*
 * Checks how product reviews turn into stars and a signature, and how the review and picture
 * carousels change page. A review is a JSON object, and its rating passes through ratingOf before
 * stars() maps it to five symbols. The carousel test has no fixture, so it registers a window of
 * its own and resets the metrics at the end. It clicks the dots and arrows and compares the
 * current page with the stacked widget behind it.
 */
#include "screens/widgets/common/ProductCarousels.h"

#include "widgets/KvWindowMetrics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

using Star = AppProductReviewContainer::Star;

TEST(ReviewStars, RatingsAsNumbersOrText)
{
    const Star E = Star::Empty, H = Star::Half, F = Star::Full;
    // A fraction gives a half star: 3.5 is three full, one half and one empty, and 0.2 is a single
    // half. A number written as text counts as a number, while other text and null give no stars.
    const struct {
        Json rating;
        std::array<Star, 5> stars;
    } cases[] = {
        {3.5, {F, F, F, H, E}}, {4, {F, F, F, F, E}},       {"2", {F, F, E, E, E}},     {0.2, {H, E, E, E, E}},
        {5, {F, F, F, F, F}},   {"tanto", {E, E, E, E, E}}, {nullptr, {E, E, E, E, E}},
    };
    for (const auto &c : cases) {
        Json review = Json::object();
        review["rating"] = c.rating;
        EXPECT_EQ(AppProductReviewContainer::stars(AppProductReviewContainer::ratingOf(review)), c.stars)
            << c.rating.dump();
    }
}

TEST(ReviewTexts, SignatureKeepsItsSpacesWhenValuesAreMissing)
{
    // The fixed words stay when name and date are missing, which leaves two spaces in the middle
    // and one at the end.
    EXPECT_EQ(AppProductReviewContainer::signature(Json::object()), QStringLiteral("da  il "));
    const Json full = {{"rating", 4}, {"review", "Ottimo"}, {"name", "Anna"}, {"data", "02/03/2026"}};
    EXPECT_EQ(AppProductReviewContainer::signature(full), QStringLiteral("da Anna il 02/03/2026"));
    AppProductReviewContainer view(full);
    EXPECT_EQ(view.reviewText()->text(), QStringLiteral("Ottimo"));
    EXPECT_EQ(view.signatureText()->text(), QStringLiteral("da Anna il 02/03/2026"));
    AppProductReviewContainer empty(Json::object());
    EXPECT_TRUE(empty.reviewText()->text().isEmpty());
}

TEST(Carousels, DotsJumpAndArrowsStopAtTheEnds)
{
    // Declared before the carousels that take it as parent. Locals are destroyed in reverse order,
    // so each carousel leaves the window first and the window never tries to delete a stack
    // object.
    QWidget window;
    window.resize(1200, 800);
    KvWindowMetrics::setMainWindow(&window);

    QList<QWidget *> reviews;
    for (int i = 0; i < 5; ++i)
        reviews << new AppProductReviewContainer(Json{{"rating", i}, {"review", "r" + std::to_string(i)}});
    ProductReviewCarousel reviewCarousel(reviews, &window);
    ASSERT_EQ(reviewCarousel.indicators()->dots().size(), 5);
    EXPECT_FALSE(reviewCarousel.indicators()->hasArrows());
    // Jumps from the first page straight to the fourth; page number, stack and checked dot must
    // all agree on 3.
    reviewCarousel.indicators()->dots()[3]->click();
    EXPECT_EQ(reviewCarousel.currentPage(), 3);
    EXPECT_EQ(reviewCarousel.stack()->currentIndex(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reviewCarousel.indicators()->dots()[i]->isChecked(), i == 3);
    EXPECT_EQ(reviewCarousel.width(), 600);
    EXPECT_EQ(reviewCarousel.height(), 110);

    // One picture: the arrows show and move nothing.
    ProductImagesCarousel single({new QLabel(QStringLiteral("a"))}, &window);
    ASSERT_TRUE(single.indicators()->hasArrows());
    EXPECT_TRUE(single.indicators()->dots().isEmpty());
    single.indicators()->forwardArrow()->click();
    single.indicators()->backArrow()->click();
    EXPECT_EQ(single.currentPage(), 0);
    EXPECT_EQ(single.height(), 320);
    EXPECT_DOUBLE_EQ(single.indicators()->bottomOffset(), 128);

    ProductImagesCarousel three({new QLabel, new QLabel, new QLabel}, &window);
    three.indicators()->backArrow()->click();
    EXPECT_EQ(three.currentPage(), 0);
    // Three clicks from page 0 give 1, 2 and 2 again: the last page holds and does not wrap round
    // to the first.
    three.indicators()->forwardArrow()->click();
    three.indicators()->forwardArrow()->click();
    three.indicators()->forwardArrow()->click();
    EXPECT_EQ(three.currentPage(), 2);
    EXPECT_EQ(three.stack()->currentIndex(), 2);
    // The metrics were given the address of a local window, so the registration is dropped while
    // that window still exists.
    KvWindowMetrics::resetForTests();
}

} // namespace
