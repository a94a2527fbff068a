-- Adds the displays' heartbeat table to an office database made without it;
-- running it again changes nothing. Applied by tavor_criar_banco (scripts/criar_banco.sh) to a database
-- that has the office's tables:
--   tavor_criar_banco 192.168.0.10:/dados/ROZERERO.FDB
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

-- One beat: the screen's row brought up to date, or made the first time.
-- Times are the server's: the display sends how long ago it started and
-- showed its last call; a display that has shown none since it started
-- keeps the row's last call.
SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_SINAL_PAINEL (
  P_HOST VARCHAR(100), P_PASTA VARCHAR(200), P_NOME VARCHAR(60), P_IDENTIFICACAO VARCHAR(60),
  P_VERSAO VARCHAR(20), P_IDADE_INICIO_MS BIGINT, P_ESTADO VARCHAR(12), P_CHAMADA VARCHAR(60),
  P_IDADE_CHAMADA_MS BIGINT, P_LARGURA INTEGER, P_ALTURA INTEGER)
AS
DECLARE VARIABLE V_AGORA TIMESTAMP;
DECLARE VARIABLE V_INICIO TIMESTAMP;
DECLARE VARIABLE V_CHAMADA_EM TIMESTAMP;
BEGIN
  V_AGORA = CURRENT_TIMESTAMP;
  V_INICIO = DATEADD(-P_IDADE_INICIO_MS MILLISECOND TO V_AGORA);
  V_CHAMADA_EM = DATEADD(-P_IDADE_CHAMADA_MS MILLISECOND TO V_AGORA);
  UPDATE ATEND_PAINEL SET NOME_PAINEL = :P_NOME, IDENTIFICACAO = :P_IDENTIFICACAO, VERSAO = :P_VERSAO,
      INICIO = :V_INICIO, ESTADO = :P_ESTADO, ULTIMA_CHAMADA = COALESCE(:P_CHAMADA, ULTIMA_CHAMADA),
      ULTIMA_CHAMADA_EM = COALESCE(:V_CHAMADA_EM, ULTIMA_CHAMADA_EM), LARGURA_TELA = :P_LARGURA,
      ALTURA_TELA = :P_ALTURA, ULTIMO_SINAL = :V_AGORA
    WHERE HOST_PAINEL = :P_HOST AND PASTA_PAINEL = :P_PASTA;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO ATEND_PAINEL (HOST_PAINEL, PASTA_PAINEL, NOME_PAINEL, IDENTIFICACAO, VERSAO, INICIO, ESTADO,
        ULTIMA_CHAMADA, ULTIMA_CHAMADA_EM, LARGURA_TELA, ALTURA_TELA, ULTIMO_SINAL)
      VALUES (:P_HOST, :P_PASTA, :P_NOME, :P_IDENTIFICACAO, :P_VERSAO, :V_INICIO, :P_ESTADO, :P_CHAMADA,
        :V_CHAMADA_EM, :P_LARGURA, :P_ALTURA, :V_AGORA);
END^

SET TERM ; ^

COMMIT;
