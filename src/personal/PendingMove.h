#pragma once

#include <QString>

// The item a view marked with "平移此项" and has not moved yet: an organ with
// its whole section text, a disease with its key line and its organ's name,
// or a note with its line. Each view keeps its own; nothing of it is saved.
struct PendingMove
{
    enum class Kind { None, Organ, Disease, Note };

    Kind kind = Kind::None;
    QString organ;  // the marked organ, or the marked disease's organ
    QString name;   // the marked disease or note
    QString text;   // the marked text as it stood when marked

    bool isEmpty() const { return kind == Kind::None; }
    void clear() { *this = PendingMove(); }
};

// Where a moved item goes relative to the target: "移动到此项前" / "移动到此项后".
enum class MovePlace { Before, After };

// What a move attempt did. Every outcome clears the mark.
enum class MoveOutcome {
    Moved,
    Unchanged,         // the target itself, or already directly before / after it
    DiseaseOntoOrgan,  // "疾病项不能移动到器官项，本次平移取消。"
    OrganOntoDisease,  // "器官项不能移动到疾病项，本次平移取消。"
    DuplicateDisease,  // "同一器官项内不许有两个同名疾病，本次平移取消。"
    Failed             // the marked item or the target is gone, or the file could not be written
};

// What a rename did.
enum class RenameOutcome {
    Renamed,
    Unchanged,  // empty new name, or the old one
    Conflict,   // another item of the same level already has the name
    Failed
};
