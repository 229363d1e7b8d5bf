-- Each examination carries the identity its room made when it was filed
-- (a UUID). A room that sends a filing again, after a kill or an answer
-- lost with the network, finds it by this identity and files nothing
-- twice; the unique constraint keeps it so whatever a client does.
-- Examinations filed before this layout have none (NULL).

ALTER TABLE qcws_exams ADD COLUMN room_uid uuid;
ALTER TABLE qcws_exams ADD CONSTRAINT qcws_exams_room_uid UNIQUE (room_uid);

INSERT INTO qcws_migrations (version, file) VALUES (4, '0004_room_uid.sql');
