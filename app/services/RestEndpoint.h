/*
 * Turns short endpoint paths into full backend addresses. The named getters hand a fixed path to
 * url(), which looks it up in a cache shared by the whole process and, on a miss, joins it to
 * baseURL(), itself built on rootURL(). The root setting therefore counts for a path only at its
 * first request, until resetForTests() empties the cache.
 */
#pragma once

#include <QString>

// The backend's endpoint addresses: the root address setting, "/api/" and the
// endpoint's path. Each address is computed at its first use and kept for the
// run.
class RestEndpoint {
public:
    // No instance can be made: the members are all static and the cache lives in the source file.
    RestEndpoint() = delete;

    // The root setting without trailing slashes, read again on each call and not cached.
    static QString rootURL();
    // Ends in "/", so the paths given to url() carry no leading slash: "auth" gives root +
    // "/api/auth", while "/auth" would give a double slash and a cache entry of its own.
    static QString baseURL();
    // The full address of an endpoint path ("auth", "get_quote" ...).
    static QString url(const QString &path);

    // The getter's name and the path may differ, as in productDetails() with "get_product" or
    // getQuotation() with "get_quote". The path is what the backend sees, so renaming a getter is
    // harmless while editing its text changes the request.
    static QString authenticate() { return url(QStringLiteral("auth")); }
    static QString login() { return url(QStringLiteral("login")); }
    static QString GoogleAuth() { return url(QStringLiteral("google_auth")); }
    static QString PollingLogin() { return url(QStringLiteral("polling_login")); }
    static QString createNewProfile() { return url(QStringLiteral("create_new_profile")); }
    static QString resentActivationMail() { return url(QStringLiteral("resend_activation_mail")); }
    static QString resetPassword() { return url(QStringLiteral("reset_password")); }
    static QString resetEmail() { return url(QStringLiteral("reset_email")); }
    static QString editProfile() { return url(QStringLiteral("edit_profile")); }
    static QString deleteProfile() { return url(QStringLiteral("delete_profile")); }
    static QString logout() { return url(QStringLiteral("logout")); }
    static QString nationList() { return url(QStringLiteral("nations_list")); }
    static QString municipalities() { return url(QStringLiteral("municipalities_data")); }
    static QString getAppSetup() { return url(QStringLiteral("get_app_setup")); }
    static QString categoryList() { return url(QStringLiteral("get_categories")); }
    static QString productDetails() { return url(QStringLiteral("get_product")); }
    static QString productDesigns() { return url(QStringLiteral("get_product_design")); }
    static QString getElementsDesign() { return url(QStringLiteral("get_elements_design")); }
    static QString getCompatibleProducts() { return url(QStringLiteral("get_compatible_products")); }
    static QString getClientMessage() { return url(QStringLiteral("get_client_message")); }
    static QString getQuotation() { return url(QStringLiteral("get_quote")); }
    static QString orderList() { return url(QStringLiteral("get_order_list")); }
    static QString orderDetails() { return url(QStringLiteral("get_orderdetails")); }
    static QString customPromotion() { return url(QStringLiteral("get_custom_promotions")); }
    static QString setCustomPromotion() { return url(QStringLiteral("set_custom_promotion")); }
    static QString insertInToCart() { return url(QStringLiteral("insert_into_cart")); }
    static QString convertJsonToWxml() { return url(QStringLiteral("convert_json_to_wxml")); }
    static QString uploads() { return url(QStringLiteral("uploads")); }
    static QString sendDataLog() { return url(QStringLiteral("send_data_log")); }
    static QString kvsend_mail() { return url(QStringLiteral("send_internal_email")); }
    static QString setStatAPP() { return url(QStringLiteral("set_stat_app")); }

    // Forgets the computed addresses (tests point the root at a new fake lab).
    static void resetForTests();
};
