#include "support/ScreenFixture.h"

#include "main/MainInit.h"
#include "screens/ActivePromotionsListScreen.h"
#include "screens/MyOrdersListScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/PromotionsScreen.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

namespace {

class HistoryRoutesTest : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        auto table = MainInit::routeTable();
        table.insert(KvRoutes::home, [] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("homeMarker"));
            return w;
        });
        return table;
    }
};

// The header's entries reach the history screens through the application's
// own route table.
TEST_F(HistoryRoutesTest, HeaderEntriesAndNamedRoutesOpenTheHistoryScreens)
{
    storeAccessToken();
    storeCustomer();
    auto *header = show(new Header({}));
    header->openProjects();
    EXPECT_NE(qobject_cast<ProjectScreen *>(nav->top()), nullptr);
    header->chooseAccountEntry(1);
    EXPECT_NE(qobject_cast<MyOrdersListScreen *>(nav->top()), nullptr);
    header->chooseAccountEntry(2);
    EXPECT_NE(qobject_cast<ActivePromotionsListScreen *>(nav->top()), nullptr);
    EXPECT_TRUE(dialogs().isEmpty());

    EXPECT_NE(qobject_cast<MyOrdersListScreen *>(nav->pushNamed(KvRoutes::myOrdersList)), nullptr);
    PromotionModel p;
    p.promotionCode = QStringLiteral("A1");
    StaticBreadCrumpManager::promotionList = {p};
    auto *promotions = qobject_cast<PromotionsScreen *>(nav->pushNamed(KvRoutes::promotionsScreen));
    ASSERT_NE(promotions, nullptr);
    EXPECT_EQ(promotions->promotions().size(), 1u);
}

} // namespace
