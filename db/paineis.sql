-- Adds the displays' heartbeat table to an office database made without it;
-- running it again changes nothing. Apply with isql-fb as the database owner:
--   isql-fb -user SYSDBA -password ... -i db/paineis.sql 192.168.0.10:/dados/ROZERERO.FDB
-- db/schema.sql holds the same text, for new databases.

-- One row per screen, kept by the display itself (its heartbeat): found by
-- host and data folder, written at start, at each change of state and once
-- a minute; ULTIMO_SINAL is the server's time of the last beat. tavor_mesa
-- paineis lists the rows and tavor_mesa paineis --esquecer NOME removes one.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ATEND_PAINEL')) THEN
    EXECUTE STATEMENT 'CREATE TABLE ATEND_PAINEL (
      HOST_PAINEL       VARCHAR(100) NOT NULL,
      PASTA_PAINEL      VARCHAR(200) NOT NULL,
      NOME_PAINEL       VARCHAR(60) NOT NULL,
      IDENTIFICACAO     VARCHAR(60),
      VERSAO            VARCHAR(20),
      INICIO            TIMESTAMP,
      ESTADO            VARCHAR(12),
      ULTIMA_CHAMADA    VARCHAR(60),
      ULTIMA_CHAMADA_EM TIMESTAMP,
      LARGURA_TELA      INTEGER,
      ALTURA_TELA       INTEGER,
      ULTIMO_SINAL      TIMESTAMP NOT NULL,
      CONSTRAINT PK_ATEND_PAINEL PRIMARY KEY (HOST_PAINEL, PASTA_PAINEL))';
END^

SET TERM ; ^

COMMIT;
