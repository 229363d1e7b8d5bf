-- A department's database holds millions of examinations: the login reads
-- the years and months alone, with how many examinations each holds, and a
-- month's examinations when it is opened. The counts are kept here by the
-- database itself, in the transaction of every filing and delete, so the
-- login never counts the examinations. Applied in one transaction by the
-- workstation, or by the administrator:
--   psql -1 -v ON_ERROR_STOP=1 -d qcws -f 0005_folder_sizes.sql

-- The years and months (图片索引 4 or above) in order, with what the tree shows.
CREATE INDEX qcws_exams_folders ON qcws_exams (rec) INCLUDE (parent, "图片索引", "项目名称") WHERE "图片索引" >= 4;

-- For each record that holds examinations (a month; parent = its key), how many.
CREATE TABLE qcws_folder_sizes (
    parent bigint PRIMARY KEY,
    examinations bigint NOT NULL
);
INSERT INTO qcws_folder_sizes (parent, examinations)
SELECT parent, count(*) FROM qcws_exams WHERE "图片索引" < 4 GROUP BY parent;

-- Kept by triggers, whichever statement files, moves or deletes records.
-- They run with their owner's rights, so a room's role needs no right to
-- write the counts itself.
CREATE FUNCTION qcws_folder_sizes_inserted() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO qcws_folder_sizes AS s (parent, examinations)
    SELECT parent, count(*) FROM new_rows WHERE "图片索引" < 4 GROUP BY parent
    ON CONFLICT (parent) DO UPDATE SET examinations = s.examinations + excluded.examinations;
    RETURN NULL;
END $$;
CREATE TRIGGER qcws_exams_sizes_inserted AFTER INSERT ON qcws_exams
    REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_folder_sizes_inserted();

CREATE FUNCTION qcws_folder_sizes_deleted() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
    UPDATE qcws_folder_sizes s SET examinations = s.examinations - d.n
    FROM (SELECT parent, count(*) AS n FROM old_rows WHERE "图片索引" < 4 GROUP BY parent) d
    WHERE s.parent = d.parent;
    -- A deleted month takes its count along.
    DELETE FROM qcws_folder_sizes s USING old_rows o WHERE s.parent = o.rec AND o."图片索引" >= 4;
    RETURN NULL;
END $$;
CREATE TRIGGER qcws_exams_sizes_deleted AFTER DELETE ON qcws_exams
    REFERENCING OLD TABLE AS old_rows
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_folder_sizes_deleted();

-- An update that moves a record or turns it into a folder (rare: the tree's
-- own writes change neither) moves its count.
CREATE FUNCTION qcws_folder_sizes_updated() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM old_rows o JOIN new_rows n ON n.id = o.id
                   WHERE o.parent <> n.parent OR (o."图片索引" < 4) <> (n."图片索引" < 4)) THEN
        RETURN NULL;
    END IF;
    UPDATE qcws_folder_sizes s SET examinations = s.examinations - d.n
    FROM (SELECT parent, count(*) AS n FROM old_rows WHERE "图片索引" < 4 GROUP BY parent) d
    WHERE s.parent = d.parent;
    INSERT INTO qcws_folder_sizes AS s (parent, examinations)
    SELECT parent, count(*) FROM new_rows WHERE "图片索引" < 4 GROUP BY parent
    ON CONFLICT (parent) DO UPDATE SET examinations = s.examinations + excluded.examinations;
    RETURN NULL;
END $$;
CREATE TRIGGER qcws_exams_sizes_updated AFTER UPDATE ON qcws_exams
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION qcws_folder_sizes_updated();

INSERT INTO qcws_migrations (version, file) VALUES (5, '0005_folder_sizes.sql');
