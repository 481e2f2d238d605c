#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/models/modelsDesign/ItemsDetailDesign.h"
#include "composer/models/modelsDesign/ThemeBackground.h"

#include <QPoint>

#include <memory>
#include <optional>
#include <variant>

class QMimeData;

// What the editor's panels drag onto the page: one record, carried inside the
// process as JSON under a MIME type of its own, plus the point of the dragged
// image the pointer holds (the drop point is the cursor minus that point).
namespace composermime {

inline constexpr char kPhoto[] = "application/x-kelvora-photo";
inline constexpr char kDesign[] = "application/x-kelvora-design";
inline constexpr char kLayout[] = "application/x-kelvora-layout";
inline constexpr char kBackground[] = "application/x-kelvora-background";
inline constexpr char kHotspot[] = "application/x-kelvora-hotspot";

using Payload = std::variant<KvPhoto, ItemsDetailDesign, LayoutOfPage, ThemeBackground>;

// A new QMimeData the caller hands to QDrag (which takes it over).
QMimeData *encode(const Payload &payload, QPoint hotspot = {});

// The record a drag carries; none when it carries none of ours or when its
// JSON does not read.
std::optional<Payload> decode(const QMimeData &data);
QPoint hotspot(const QMimeData &data);
bool carriesPayload(const QMimeData &data);

} // namespace composermime
