#pragma once

#include "composer/models/ProjectComposerModel.h"

#include <QByteArray>

// What the undo history knows of the working document without serialising it
// at every edit. Each page, element and tray photo is digested (MD5 of its
// compact JSON text) once; the digest is reused for as long as the object
// still holds the content it had then, which is checked field by field
// against a private copy. A project's digest is composed from its parts, so
// two projects have the same digest exactly when their JSON texts are the
// same, as with a hash of the whole text, while an edit costs only the parts
// it touched.
//
// Snapshots are made of frozen copies of the same parts: an unchanged page or
// element is one object shared by every snapshot that holds it. Nobody edits a
// snapshot in place (undo and redo install copies of it), so sharing is safe.
class KvUndoDigests {
public:
    KvUndoDigests() = delete;

    using Digest = QByteArray; // 16 raw bytes

    // The four lists the history compares, in the order it compares them.
    struct Lists {
        Digest pages;
        Digest photos;
        Digest cliparts;
        Digest texts;
        bool operator==(const Lists &) const = default;
    };
    struct Taken {
        Digest whole; // the whole project, selection marks included
        Lists unmarked; // the lists as a snapshot holds them: selection marks cleared
    };

    // Digests `project`, whose lists are the editor's working lists.
    static Taken digest(const ProjectComposerModel &project);
    // A snapshot of the project digested last: its fields, and frozen copies
    // of its pages, elements and photos. With `clearMarks` the elements carry
    // no selection marks and the snapshot is remembered with `taken.unmarked`;
    // without, they keep their marks.
    static ProjectComposerModel snapshot(const ProjectComposerModel &project, const Taken &taken, bool clearMarks);
    // The list digests of a snapshot in the history; worked out (and
    // remembered) for a snapshot this class did not make.
    static Lists listsOf(const ProjectComposerModel &snapshot);
    // A copy of `project` that shares no object with it: every page, box,
    // element and tray photo copied field by field, so that it writes the
    // very text `project` writes (a copy through JSON would fill in
    // defaults), and an edit made to `project` in place never reaches it.
    static ProjectComposerModel deepCopyOf(const ProjectComposerModel &project);
    // Lower-case hexadecimal text of a digest.
    static QString hex(const Digest &digest);

    // Forgets every cached digest and copy.
    static void resetForTests();
};
