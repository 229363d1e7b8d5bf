-- The department's examination database, first layout. Applied in one
-- transaction by the workstation, or by the administrator:
--   psql -1 -v ON_ERROR_STOP=1 -d qcws -f 0001_examinations.sql
-- Every migration ends by recording itself in qcws_migrations.
-- Column names are the examination fields' own names; texts compare in code
-- point order (COLLATE "C"), as the room's local file does.

CREATE TABLE qcws_migrations (
    version integer PRIMARY KEY,
    file text NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now()
);

CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- Records in tree pre-order: rec is the stable order key (never renumbered,
-- gaps allowed), parent the parent's key (0 for a year node). Positions are
-- derived from the keys by every reader.
CREATE TABLE qcws_exams (
    id bigserial PRIMARY KEY,
    rec bigint NOT NULL UNIQUE,
    parent bigint NOT NULL DEFAULT 0,
    revision integer NOT NULL DEFAULT 1,
    "项目编号" integer NOT NULL DEFAULT 0,
    "图片索引" integer NOT NULL DEFAULT 0,
    "选中图片索引" integer NOT NULL DEFAULT 0,
    "展开项目" integer NOT NULL DEFAULT 0,
    "剪切项目" integer NOT NULL DEFAULT 0,
    "临时操作" integer NOT NULL DEFAULT 0,
    "复制索引" text COLLATE "C" NOT NULL DEFAULT '',
    "复制父项" text COLLATE "C" NOT NULL DEFAULT '',
    "项目名称" text COLLATE "C" NOT NULL DEFAULT '',
    "姓名" text COLLATE "C" NOT NULL DEFAULT '',
    "性别" integer NOT NULL DEFAULT 0,
    "年龄单位" integer NOT NULL DEFAULT 0,
    "年龄" text COLLATE "C" NOT NULL DEFAULT '',
    "地址标识" integer NOT NULL DEFAULT 0,
    "地址" text COLLATE "C" NOT NULL DEFAULT '',
    "送检科室" text COLLATE "C" NOT NULL DEFAULT '',
    "描述" text COLLATE "C" NOT NULL DEFAULT '',
    "诊断" text COLLATE "C" NOT NULL DEFAULT '',
    "备注" text COLLATE "C" NOT NULL DEFAULT '',
    "送检医师" text COLLATE "C" NOT NULL DEFAULT '',
    "检查医师" text COLLATE "C" NOT NULL DEFAULT '',
    "时间" text COLLATE "C"
);
CREATE INDEX qcws_exams_parent ON qcws_exams (parent, rec);
CREATE INDEX qcws_exams_tree ON qcws_exams (rec) INCLUDE (parent, "图片索引", "项目名称");
CREATE INDEX qcws_exams_item_number ON qcws_exams ("项目编号");
CREATE INDEX qcws_exams_time ON qcws_exams ("时间");

-- The report pictures, apart from the records: a tree or a search never
-- reads them, and a delete takes them with the record.
CREATE TABLE qcws_pictures (
    exam_id bigint PRIMARY KEY REFERENCES qcws_exams (id) ON DELETE CASCADE,
    picture bytea NOT NULL
);

-- One row: the number of the last write and the largest order key ever
-- given. Every write transaction raises the version under the department's
-- write lock, so the rooms see one order of changes; keys are never given
-- twice, so a room finds the others' new records as the keys above the
-- largest it knows.
CREATE TABLE qcws_state (
    id integer PRIMARY KEY CHECK (id = 1),
    version bigint NOT NULL,
    last_key bigint NOT NULL
);
INSERT INTO qcws_state VALUES (1, 0, 0);

-- Key ranges taken out by deletes, by the write that took them: a room that
-- holds the keys of an earlier version follows the deletes without reading
-- every key again.
CREATE TABLE qcws_removals (
    version bigint NOT NULL,
    from_key bigint NOT NULL,
    to_key bigint NOT NULL
);
CREATE INDEX qcws_removals_version ON qcws_removals (version);

-- Keyword search over the fields a search reads, by trigrams of whole
-- characters (the database is UTF-8).
CREATE INDEX qcws_exams_words ON qcws_exams USING gin (
    (lower("姓名" || chr(1) || "送检医师" || chr(1) || "检查医师" || chr(1) || "项目名称" || chr(1) || "年龄" || chr(1)
           || "地址" || chr(1) || "送检科室" || chr(1) || "描述" || chr(1) || "诊断" || chr(1) || "备注")) gin_trgm_ops);

INSERT INTO qcws_migrations (version, file) VALUES (1, '0001_examinations.sql');
