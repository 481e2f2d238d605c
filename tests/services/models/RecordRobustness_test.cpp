/*
 * Feeds damaged copies of sample JSON documents to the record models' fromJson readers and checks
 * that each copy is either read or refused with KvJsonError. A walk over a sample gathers a
 * pointer to each value in it; the mutation loop then takes the pointers one at a time, puts
 * unsuitable values in that place, and finally removes the place itself. Each attempt starts from
 * a fresh copy of the sample, so it differs from the sample in one place. The samples decide the
 * coverage: a field that no sample holds is never mutated.
 */
#include "services/models/CategoryModel.h"
#include "services/models/FashionItem.h"
#include "services/models/MuncipaltyDataModel.h"
#include "services/models/NationModel.h"
#include "services/models/OrderQuotationModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/PromotionModel.h"
#include "services/models/ShippingAddress.h"
#include "services/models/UserInfoModel.h"
#include "services/models/UserModel.h"
#include "utils/FilterModel.h"

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

// Every place in the document, as JSON pointers.
void collectPointers(const Json &value, const Json::json_pointer &here, std::vector<Json::json_pointer> &out)
{
    // A value goes in before its children, so the root's empty pointer comes first: {"a":[1]}
    // yields "", "/a" and "/a/0".
    out.push_back(here);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectPointers(it.value(), here / it.key(), out);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            collectPointers(value[i], here / i, out);
    }
}

// Each mutation must either read or fail with KvJsonError; anything else
// (another exception type, a crash under the sanitizers) is a fault.
template <class T> void mutateAndRead(const char *fixture)
{
    const Json original = doc(fixture);
    std::vector<Json::json_pointer> pointers;
    collectPointers(original, Json::json_pointer(), pointers);
    // The last entry is the largest unsigned 64-bit number, which no signed 64-bit integer can
    // hold.
    const Json replacements[] = {nullptr,
                                 1,
                                 -1,
                                 1.5,
                                 "x",
                                 "",
                                 true,
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1}),
                                 Json(std::numeric_limits<std::uint64_t>::max())};
    int reads = 0;
    // A failure here is recorded without stopping the loop, so one run reports every mutation that
    // misbehaves.
    auto attempt = [&](const Json &mutated, const std::string &what) {
        try {
            (void)T::fromJson(mutated);
            ++reads;
        } catch (const KvJsonError &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << what << ": unexpected " << e.what();
        }
    };
    for (const auto &ptr : pointers) {
        for (const Json &r : replacements) {
            Json mutated = original;
            // For the root's empty pointer this replaces the whole document.
            mutated[ptr] = r;
            attempt(mutated, ptr.to_string() + " = " + r.dump());
        }
        // The root has no parent to be erased from.
        if (!ptr.empty()) {
            Json mutated = original;
            // The iterator must come from the mutated copy, not the original. Members are found by
            // key, elements by index: dropping element 0 of [1,2] leaves [2].
            mutated[ptr.parent_pointer()].erase(mutated[ptr.parent_pointer()].is_object()
                                                    ? mutated[ptr.parent_pointer()].find(ptr.back())
                                                    : mutated[ptr.parent_pointer()].begin() + std::stoll(ptr.back()));
            attempt(mutated, "drop " + ptr.to_string());
        }
    }
    // A reader that refused everything would pass the loop, so at least one mutation has to be
    // read.
    EXPECT_GT(reads, 0);
}

} // namespace

TEST(RecordRobustness, MutatedDocumentsReadOrFailCleanly)
{
    mutateAndRead<ProductDetailsModel>(R"({"long_description":"x","variations":[{"id_product":1,"aspect_ratio":1.5,
        "relateds":[{"id_parent":2,"min_copy":1}],"options":[{"filestream":"AQID","price_text":"1"}],
        "accessories":[{"title":"a","id":3}],"fixed_quantities":[1,2]}, null],"images":["a.mp4"],
        "reviews":[{"rating":5}],"id":42,"type_product_sheet":1,"childrens":[{"id":9,"categories":[{"id":10}]}],
        "guidParentInPreOrder":"g"})");
    mutateAndRead<FashionItem>(
        R"({"id":1,"key":"TAGLIA","price":1.5,"fashion_items":[{"key":"COLORE","color":"4294901760"}]})");
    mutateAndRead<OrderQuotationModel>(
        R"({"shipping_price":"1","id_product":1,"shipments":[{"description":"a","value":"b"}],
        "products_details":[{"id_product":1,"number_of_copies":2,"child_details":[{"id_product":3}]}],
        "voucher_code_response":1,"double_product_price_discount_shipping":2.5})");
    mutateAndRead<UserModel>(
        R"({"name":"a","id_nation":1,"public_administration":0,"mailing_list":1,"id":5,"login_type":0})");
    mutateAndRead<UserInfoModel>(R"({"id":"1","email":"e","verified_email":true})");
    // Both spellings of a field hold different values, so dropping one leaves the other to be
    // read.
    mutateAndRead<ShippingAddress>(
        R"({"name":"a","zip_code":"1","zipCode":"2","id_nation":1,"idNation":2,"idCourier":3})");
    mutateAndRead<NationModel>(R"({"id_nation":1,"nation":"Italia"})");
    mutateAndRead<MuncipaltyDataModel>(R"({"city":"Bari","zip_code":"70121","province":"BA","type":"C"})");
    mutateAndRead<PromotionModel>(R"({"id":1,"box_color":"#FF6600","promotion_code":"P","children":0})");
    mutateAndRead<CategoryModel>(R"({"id":1,"id_product":2,"categories":[{"id":3,"categories":[]}]})");
    mutateAndRead<FilterModel>(R"({"filterName":"a","filterTag":"b","fullpathFiltered":"c"})");
}
