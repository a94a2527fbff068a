/*
 * Fills the process-wide company record from the office row with key 1 and the city that row
 * points to.
 */
#include "untInfoEmpresa.h"

#include "untCidadeCTR.h"
#include "untRozereroCTR.h"

TInfoEmpresa& TInfoEmpresa::GetInstance()
{
    static TInfoEmpresa instancia;
    return instancia;
}

void TInfoEmpresa::GetInfoEmpresa()
{
    const std::unique_ptr<TRozereroCTR> rozerero = TRozereroCTR::CarregaObjeto("1");
    // CarregaObjeto gives nullptr only when the look-up failed twice, so that is the only case
    // that throws. A missing row still fills every field, with the constructor's values.
    if (!rozerero)
        throw Exception("Os dados do cartório não puderam ser consultados.");
    std::unique_ptr<TCidadeCTR> cidade = TCidadeCTR::CarregaObjeto(QString::number(rozerero->CODCIDADE));
    if (!cidade)
        cidade = std::make_unique<TCidadeCTR>();

    Nome = rozerero->NOME;
    Empresa = rozerero->NOME;
    CNPJ = rozerero->CNPJ;
    CIDADE = cidade->CIDADE;
    ESTADO = cidade->ESTADO;
    // Codes shorter than seven characters are kept whole.
    CODIBGE = cidade->CODIBGE.left(7);
    CODCIDADE = rozerero->CODCIDADE;
    GERENCIAEXECUTIVA = rozerero->GERENCIAEXECUTIVA;
    ENDERECO = rozerero->ENDERECO;
    NUMEROPREDIO = rozerero->NUMEROPREDIO;
    BAIRRO = rozerero->BAIRRO;
    CEP = rozerero->CEP;
    DDD = rozerero->DDD;
    TELEFONE = rozerero->TELEFONE;
    FAX = rozerero->FAX;
    EMAIL = rozerero->EMAIL;
    CPFTITULAR = rozerero->CPFTITULAR;
    TITULAR = rozerero->TITULAR;
    CARGOTITULAR = rozerero->CARGOTITULAR;
    SUBSTITUTO = rozerero->SUBSTITUTO;
    CARGOSUBSTITUTO = rozerero->CARGOSUBSTITUTO;
    OFICIALEMEXERCICIO = rozerero->OFICIALEMEXERCICIO;
    OFICIONOTAS = rozerero->OFICIONOTAS;
    REGISTROIMOVEIS = rozerero->REGISTROIMOVEIS;
    REGISTROTITULOS = rozerero->REGISTROTITULOS;
    REGISTROCIVIL = rozerero->REGISTROCIVIL;
    PROTESTO = rozerero->PROTESTO;
    CODSERVENTIA = rozerero->CODSERVENTIA;
    LOGOTIPO = rozerero->LOGOTIPO;
    LOGOREL = rozerero->LOGOREL;
}
