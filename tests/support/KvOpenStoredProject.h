#pragma once

// What a tap on a stored project's card does, for the editor's tests and
// benchmarks: the project read, then the editor opened over `from` through
// the door, which makes the project the working document.

#include "composer/ComposerArgs.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "screens/KvOpen.h"
#include "widgets/Navigator.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

inline QCoro::Task<bool> kvOpenStoredProject(QWidget *from, QString folderProject)
{
    QPointer<QWidget> guard(from);
    std::optional<StaticFunctionComposer::OpenedProject> opened =
        co_await StaticFunctionComposer::OpenProject(folderProject);
    if (!opened || !guard || !Navigator::of(guard))
        co_return false;
    KvOpen::editor(guard, ComposerArgs::fromStoredProject(std::move(opened->project), std::move(opened->asStored)));
    co_return true;
}
