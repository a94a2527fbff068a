// The company record: the office's own row (CODROZERERO 1) and its city,
// loaded once at start and kept for the whole process. The title panel
// shows Nome; the report to support quotes the name, CNPJ, city and state.
#pragma once

#include <QImage>
#include <QString>

class TInfoEmpresa
{
public:
    static TInfoEmpresa& GetInstance();
    // Loads the record through the office and city controllers. An office
    // row that does not exist leaves everything empty; a logo that cannot be
    // read is left empty (the look-up logs it). Throws Exception only when
    // the office could not be looked up at all.
    void GetInfoEmpresa();

    // The office name, twice (the report to support shows both).
    QString Nome;
    QString Empresa;
    QString CNPJ;
    // The office's city; empty when the office has none or it is not found.
    QString CIDADE;
    QString ESTADO;
    QString CODIBGE; // its first seven characters
    int CODCIDADE = 0;

    QString GERENCIAEXECUTIVA;
    QString ENDERECO;
    QString NUMEROPREDIO;
    QString BAIRRO;
    QString CEP;
    QString DDD;
    QString TELEFONE;
    QString FAX;
    QString EMAIL;
    QString CPFTITULAR;
    QString TITULAR;
    QString CARGOTITULAR;
    QString SUBSTITUTO;
    QString CARGOSUBSTITUTO;
    QString OFICIALEMEXERCICIO;
    QString OFICIONOTAS;
    QString REGISTROIMOVEIS;
    QString REGISTROTITULOS;
    QString REGISTROCIVIL;
    QString PROTESTO;
    QString CODSERVENTIA;

    QImage LOGOTIPO;
    QImage LOGOREL;

private:
    TInfoEmpresa() = default;
};
