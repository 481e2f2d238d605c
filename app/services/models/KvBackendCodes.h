#pragma once

#include <QtGlobal>

// The backend's numeric codes, by name. Records keep them as the integers
// the backend sends and the stores hold; code compares them through these
// names, never as bare numbers.

// A variant's "photo_type": which way the product goes from its sheet.
namespace KvPhotoType {
enum : qint64 {
    NoPhotos = 0, // straight into the cart
    Prints = 1, // photo prints
    WithOption = 2, // a product with an option to choose
    Composed = 3, // a composed product: options, mandatory products or themes
    ComposedPhotosOptional = 4, // composed, and its photos are optional
    Garment = 5, // size, colour, front and back print
    NotAvailable = 6, // the "not available" message
    NoAction = 7,
};
} // namespace KvPhotoType

// A page's "page_type".
namespace KvPageType {
enum : qint64 {
    Cover = 0,
    Inner = 1,
};
} // namespace KvPageType

// A design catalogue's "id_design_type": quotations and designs become
// elements of their own, frames and shapes go onto a photo.
namespace KvDesignType {
enum : qint64 {
    Quotation = 1,
    Design = 2,
    Frame = 3,
    Shape = 4,
};
} // namespace KvDesignType

// How the page editor opens a project: with its pages as they are, or
// composing them automatically from the photos once the design has loaded.
namespace KvCompositionMode {
enum : qint64 {
    AsTheyAre = 0,
    Automatic = 1,
};
} // namespace KvCompositionMode
