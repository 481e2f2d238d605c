#pragma once

// Qt's own widgets (file dialogs, the colour dialog, the text fields' menu)
// speak Italian like the rest of the application: their catalogues come with
// the system's Qt translations.
namespace QtTranslations {

// Installs Qt's Italian catalogue on the running application once; false
// when the catalogue is not installed on this machine (the stock widgets
// then stay in English).
bool installItalian();

} // namespace QtTranslations
