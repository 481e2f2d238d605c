/*
 * Stores an access token before each cart test and resets the cart service after it. `storeCart`
 * and `storeRaw` write to the local storage only, so a test calls `reload` on the service before
 * expecting those lines from `cart()`; `storedCart` and `storedRaw` read the storage, not the
 * service.
 */
#pragma once

// A fake lab, a fresh documents folder and an empty cart service per test.

#include "screens/widgets/preorder/CartFixtures.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "support/LabFixture.h"
#include "utils/KvChanges.h"

class CartTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
    }

    void TearDown() override
    {
        // The service is one shared instance, so lines left in it would reach the next test.
        KvCartService::resetForTests();
        LabTest::TearDown();
    }

    void storeCart(const KvCartRules::Cart &cart)
    {
        Json array = Json::array();
        for (const auto &l : cart)
            array.push_back(l->toJson());
        storeRaw(array);
    }
    void storeRaw(const Json &value)
    {
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, value));
    }
    Json storedRaw()
    {
        const auto raw = runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrder));
        return raw ? *raw : Json();
    }
    KvCartRules::Cart storedCart() { return runTask(AppLocalStorage::getListPreOrders()); }
    KvCartService &cart() { return KvCartService::instance(); }
};
