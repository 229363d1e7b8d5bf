-- The department's examination database, second layout: each examination's
-- identity for the hospital's archive, and the room that filed it.
--   psql -1 -v ON_ERROR_STOP=1 -d qcws -f 0002_exam_identities.sql

-- Who an examination is to the archive: its own key, and what the worklist
-- said of the patient and the requested study. The identity goes with its
-- record when the record is deleted; an id is never given twice, so a new
-- examination never inherits one.
CREATE TABLE qcws_exam_identities (
    exam_id bigint PRIMARY KEY REFERENCES qcws_exams (id) ON DELETE CASCADE,
    uid text COLLATE "C" NOT NULL UNIQUE,
    study text COLLATE "C" NOT NULL DEFAULT '',
    accession text COLLATE "C" NOT NULL DEFAULT '',
    patient_id text COLLATE "C" NOT NULL DEFAULT '',
    patient_name text COLLATE "C" NOT NULL DEFAULT '',
    birth date
);

-- The room (the workstation's name) that filed the examination, for the
-- statistics of one room; empty for what was filed before this layout.
ALTER TABLE qcws_exams ADD COLUMN room text COLLATE "C" NOT NULL DEFAULT '';
-- The statistics read a range of days, of one room or of all.
CREATE INDEX qcws_exams_room_time ON qcws_exams (room, "时间");

INSERT INTO qcws_migrations (version, file) VALUES (2, '0002_exam_identities.sql');
