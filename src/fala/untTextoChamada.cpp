#include "untTextoChamada.h"

#include <QStringList>

namespace {

bool EhDigito(QChar p_Caractere)
{
    return p_Caractere >= u'0' && p_Caractere <= u'9';
}

// Leading zeros are read one by one ("zero zero sete"); a number drops them.
QString NumeroFalado(const QString& p_Digitos)
{
    qsizetype inicio = 0;
    while (inicio < p_Digitos.size() - 1 && p_Digitos[inicio] == u'0')
        ++inicio;
    return p_Digitos.mid(inicio);
}

} // namespace

QString NomeLetra(QChar p_Letra)
{
    // Alone, "A" and "O" are read as the unstressed articles and "E" as the
    // conjunction ("i"); the accented spellings carry the letters' names.
    switch (p_Letra.toUpper().unicode()) {
    case u'A':
        return QStringLiteral("á");
    case u'E':
        return QStringLiteral("éh");
    case u'O':
        return QStringLiteral("ó");
    default:
        return QString(p_Letra.toUpper());
    }
}

QString CodigoFalado(const QString& p_Codigo)
{
    QStringList palavras;
    QString digitos;
    const auto fecha_numero = [&] {
        if (!digitos.isEmpty())
            palavras << NumeroFalado(digitos);
        digitos.clear();
    };
    for (const QChar caractere : p_Codigo) {
        if (EhDigito(caractere)) {
            digitos += caractere;
            continue;
        }
        fecha_numero();
        if (caractere.isLetter())
            palavras << NomeLetra(caractere);
    }
    fecha_numero();
    return palavras.join(u' ');
}

QString TextoAnuncio(const TChamadaFalada& p_Chamada)
{
    QStringList senha;
    for (const QString& parte : {CodigoFalado(p_Chamada.Sigla), CodigoFalado(p_Chamada.Numero)})
        if (!parte.isEmpty())
            senha << parte;
    if (senha.isEmpty())
        return {};

    QStringList lugar;
    for (const QString& parte : {p_Chamada.Local.simplified(), CodigoFalado(p_Chamada.Mesa)})
        if (!parte.isEmpty())
            lugar << parte;

    QString texto = "Senha " + senha.join(u' ');
    if (!lugar.isEmpty())
        texto += ", " + lugar.join(u' ');
    return texto;
}
