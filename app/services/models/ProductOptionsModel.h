#pragma once

#include "utils/KvJson.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A selectable option or mandatory product of a variant.
//
// The picture travels as Base64 text in "filestream"; it is decoded when the
// record is read, so a record that exists always has a usable picture. The
// decoded bytes and the selection flag live only in memory: a copy made
// through JSON is not selected.
struct ProductOptionsModel {
    std::optional<qint64> id;
    qint64 idproduct = 0;
    std::optional<QString> name;
    std::optional<QString> filename;
    QString filestream;
    QByteArray picture;
    QString priceText = QStringLiteral("€ 0,00");
    qint64 iddettProduct = 0;
    bool selected = false;

    static ProductOptionsModel fromJson(const JsonIn &in);
    static ProductOptionsModel fromJson(const Json &json);
    Json toJson() const;
};
