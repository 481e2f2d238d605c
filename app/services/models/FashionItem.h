#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One garment choice: a size ("TAGLIA"), a colour ("COLORE"), a front print
// ("PAGINA1") or a back print ("PAGINA2"). A size carries the colours that
// exist in that size as nested choices; those are read but never written,
// because the backend expects the flat form back.
struct FashionItem {
    std::optional<qint64> id;
    std::optional<QString> key;
    std::optional<QString> value;
    std::optional<double> price;
    std::optional<qint64> hasData;
    // ARGB colour as decimal integer text.
    std::optional<QString> color;
    std::vector<FashionItem> fashionItems;

    static FashionItem fromJson(const JsonIn &in);
    static FashionItem fromJson(const Json &json);
    Json toJson() const;

private:
    static FashionItem read(const JsonIn &in, int depth);
};
