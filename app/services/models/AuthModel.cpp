#include "services/models/AuthModel.h"

AuthModel AuthModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    // Not kept, but a value of another kind is refused.
    (void)in.optString("expires_in");
    AuthModel m;
    m.accessToken = in.optString("access_token");
    m.refreshToken = in.optString("refresh_token");
    if (auto info = in.optObject("user_info"))
        m.userInfo = UserInfoModel::fromJson(*info);
    return m;
}
