/*
 * Reads a login polling reply; code and status are checked, then dropped.
 */
#include "services/models/PollingModel.h"

PollingModel PollingModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    (void)in.optInt("code");
    (void)in.optString("status");
    PollingModel m;
    m.message = in.optString("message");
    return m;
}
