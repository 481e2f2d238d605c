/*
 * Stores a page index with the path of its preview.
 */
#include "composer/models/modelsDesign/KvImagePreview.h"

KvImagePreview::KvImagePreview(qint64 index_, QString file_) : index(index_), file(std::move(file_))
{ }
