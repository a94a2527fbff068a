/*
 * Copies the workstation's identity from the connection singleton and the office's facts from the
 * company singleton into a support-message record, and registers that filler with the support
 * message code.
 */
#include "untDadosSuporte.h"

#include "data/untInfoConexao.h"
#include "mapping/untInfoEmpresa.h"

void PreencheDadosSuporte(TDadosMensagemSuporte& p_Dados)
{
    const TInfoConexao& conexao = TInfoConexao::GetInstance();
    const TInfoEmpresa& empresa = TInfoEmpresa::GetInstance();
    p_Dados.Computador = conexao.IdentificacaoEstacao;
    p_Dados.NomeEmpresa = empresa.Nome;
    p_Dados.CNPJ = empresa.CNPJ;
    p_Dados.Cidade = empresa.CIDADE;
    p_Dados.UF = empresa.ESTADO;
    p_Dados.Sistema = conexao.NomeSistema;
    p_Dados.Modulo = conexao.NomeModulo;
}

void InstalaDadosSuporte()
{
    DefineFonteDadosSuporte(PreencheDadosSuporte);
}
