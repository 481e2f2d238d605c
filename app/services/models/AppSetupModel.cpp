/*
 * Reads the remote settings reply field by field into a record. Assigning the optional members
 * gives each of them a value even when its key is missing, so after a read an empty optional no
 * longer tells that the backend left the key out.
 */
#include "services/models/AppSetupModel.h"

AppSetupModel AppSetupModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    AppSetupModel m;
    m.deleteFoldersNoProject = in.integer("delete_folders_no_project", 0);
    // Read for their kind only: the client keeps none of them.
    for (const char *key :
         {"enabled_google_login", "enabled_apple_login", "enabled_google_photos", "background_cover_page_fill"})
        (void)in.optInt(key);
    m.userIsLogged = in.integer("user_is_logged", 0);
    for (const char *key : {"enabled_white_bands", "enabled_decode_image_fromlist"})
        (void)in.optInt(key);
    m.creditPrepag = in.string("credit_prepag");
    m.expiredPrepag = in.string("expired_prepag");
    m.messageUpdate = in.string("message_update");
    m.linkUpdate = in.string("link_update");
    m.mandatoryUpdate = in.integer("mandatory_update", 0);
    return m;
}
