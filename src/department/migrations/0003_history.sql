-- Every change of a filed examination leaves a trace: who changed it (the
-- room and its examining doctor, as the workstation names them, and the
-- database role), when, and the old and new value of each field that
-- changed; a deleted examination leaves all its particulars. The trace is
-- written by triggers, so it is part of the very transaction that changed
-- the record, whichever statement did it. Applied in one transaction by the
-- workstation, or by the administrator:
--   psql -1 -v ON_ERROR_STOP=1 -d qcws -f 0003_history.sql

CREATE TABLE qcws_history (
    id bigserial PRIMARY KEY,
    exam_id bigint NOT NULL,           -- qcws_exams.id, kept after a delete
    item_number integer NOT NULL,      -- 项目编号
    item_name text COLLATE "C" NOT NULL, -- 项目名称 when the change was made
    action text NOT NULL CHECK (action IN ('edit', 'delete')),
    changed_at timestamptz NOT NULL DEFAULT now(),
    room text NOT NULL DEFAULT '',
    doctor text NOT NULL DEFAULT '',
    db_user text NOT NULL DEFAULT session_user,
    field text COLLATE "C",            -- an edit: the field's name
    old_value text,
    new_value text,
    particulars jsonb                  -- a delete: every field but the picture
);
CREATE INDEX qcws_history_exam ON qcws_history (exam_id, id);

-- The trace is kept as written: no room changes or removes it.
CREATE FUNCTION qcws_history_kept() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'qcws_history is kept as written';
END $$;
CREATE TRIGGER qcws_history_kept BEFORE UPDATE OR DELETE ON qcws_history
    FOR EACH ROW EXECUTE FUNCTION qcws_history_kept();
CREATE TRIGGER qcws_history_kept_truncate BEFORE TRUNCATE ON qcws_history
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_history_kept();

-- The fields a trace leaves out: the record's place in the tree and the
-- tree's view state (expanded, icons), which change without anyone editing.
CREATE FUNCTION qcws_history_untraced() RETURNS text[] LANGUAGE sql IMMUTABLE AS $$
    SELECT ARRAY['id', 'rec', 'parent', 'revision', '图片索引', '选中图片索引', '展开项目', '剪切项目',
                 '临时操作', '复制索引', '复制父项']
$$;

-- The writer: the room sets qcws.room and qcws.doctor for its transaction.
-- It runs with its owner's rights, so a room's role needs no right to
-- write the trace itself.
CREATE FUNCTION qcws_history_edits() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO qcws_history (exam_id, item_number, item_name, action, room, doctor, db_user, field, old_value, new_value)
    SELECT o.id, o."项目编号", n."项目名称", 'edit',
           coalesce(current_setting('qcws.room', true), ''), coalesce(current_setting('qcws.doctor', true), ''), session_user,
           f.key, f.value, nf.value
    FROM old_rows o
    JOIN new_rows n ON n.id = o.id
    CROSS JOIN LATERAL jsonb_each_text(to_jsonb(o)) f
    JOIN LATERAL jsonb_each_text(to_jsonb(n)) nf ON nf.key = f.key
    WHERE f.value IS DISTINCT FROM nf.value AND NOT f.key = ANY (qcws_history_untraced())
    ORDER BY o.id, f.key;
    RETURN NULL;
END $$;
CREATE TRIGGER qcws_exams_edits AFTER UPDATE ON qcws_exams
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_history_edits();

-- A delete keeps the examinations' particulars (year and month nodes are
-- only the tree's folders and leave no trace).
CREATE FUNCTION qcws_history_deletes() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO qcws_history (exam_id, item_number, item_name, action, room, doctor, db_user, particulars)
    SELECT o.id, o."项目编号", o."项目名称", 'delete',
           coalesce(current_setting('qcws.room', true), ''), coalesce(current_setting('qcws.doctor', true), ''), session_user,
           to_jsonb(o) - qcws_history_untraced()
    FROM old_rows o
    WHERE o."图片索引" < 4
    ORDER BY o.rec;
    RETURN NULL;
END $$;
CREATE TRIGGER qcws_exams_deletes AFTER DELETE ON qcws_exams
    REFERENCING OLD TABLE AS old_rows
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_history_deletes();

-- A room's pair brought into the department's database: each examination
-- of the pair once, by the pair's identity and the examination's 项目编号,
-- claimed in the transaction that files it, so an import run again or
-- taken up after a break files nothing twice.
CREATE TABLE qcws_imports (
    source text NOT NULL,
    item_number integer NOT NULL,
    exam_id bigint,
    imported_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (source, item_number)
);

INSERT INTO qcws_migrations (version, file) VALUES (3, '0003_history.sql');
