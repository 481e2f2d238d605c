#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Cart lines that could not be read are set aside in the main store; the
// project folders they name must outlive them all the same.
namespace KvCartAside {

// True when a set-aside cart names `folder`, and also when the set-aside
// carts cannot be read at all (any folder may be theirs).
QCoro::Task<bool> namesFolder(QString folder);

} // namespace KvCartAside
