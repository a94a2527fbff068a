-- Adds the call event to an office database made without it; running it again
-- changes nothing. Applied by tavor_criar_banco (scripts/criar_banco.sh) to a database
-- that has the office's tables:
--   tavor_criar_banco 192.168.0.10:/dados/ROZERERO.FDB
-- db/schema.sql ends with the same text, for new databases.

-- Displays learn of a call at once: when a transaction that called a ticket
-- (status A with a terminal), or ended a call, commits, the engine posts the
-- event TAVOR_CHAMADA to every attachment registered for it. Changes that
-- leave the called tickets as they were post nothing.
SET TERM ^ ;

CREATE OR ALTER TRIGGER TRG_ATEND_SENHA_CHAMADA FOR ATEND_SENHA
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE V_ERA_CHAMADA SMALLINT = 0;
DECLARE VARIABLE V_E_CHAMADA SMALLINT = 0;
BEGIN
  IF (NOT INSERTING) THEN
    IF (OLD.STATUS = 'A' AND OLD.CODATEND_TERM IS NOT NULL) THEN
      V_ERA_CHAMADA = 1;
  IF (NOT DELETING) THEN
    IF (NEW.STATUS = 'A' AND NEW.CODATEND_TERM IS NOT NULL) THEN
      V_E_CHAMADA = 1;
  IF (V_ERA_CHAMADA <> V_E_CHAMADA) THEN
    POST_EVENT 'TAVOR_CHAMADA';
  ELSE IF (V_E_CHAMADA = 1) THEN
  BEGIN
    -- Still called, but what the display shows of it changed (another desk).
    IF (OLD.CODATEND_TERM IS DISTINCT FROM NEW.CODATEND_TERM
        OR OLD.DATA_SENHA IS DISTINCT FROM NEW.DATA_SENHA
        OR OLD.SIGLA_SENHA IS DISTINCT FROM NEW.SIGLA_SENHA
        OR OLD.NUMERO_SENHA IS DISTINCT FROM NEW.NUMERO_SENHA
        OR OLD.PREFERENCIAL IS DISTINCT FROM NEW.PREFERENCIAL) THEN
      POST_EVENT 'TAVOR_CHAMADA';
  END
END^

SET TERM ; ^

COMMIT;
