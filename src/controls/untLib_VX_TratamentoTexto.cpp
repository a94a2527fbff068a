/*
 * Filters a name down to its allowed letters, capitalises names and addresses, builds the "*" and
 * "." fill texts, and reads and writes a typed time. CapitulaNome lowercases the text, capitalises
 * the first letter and each letter after a blank, then hands every position to AjustaPosicao. Its
 * window rules rewrite the text in place through Grava, so each rule sees the changes made before
 * it. Last, it collapses repeated blanks and forces "BR". LeHora turns colons into blanks and
 * reads each field from a fixed position.
 */
#include "untLib_VX_TratamentoTexto.h"

#include "diagnostics/untLog.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString LetrasPermitidas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÀÂÃÄÉÈÊËÍÌÏÓÒÕÔÖÚÙÜÑÇ- '");

const QStringList SiglasEstados = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                   "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// In the order they are tried: the first one found in the window wins.
const QStringList NumerosRomanos = {"I",  "II",  "III",  "IV", "V",   "VI",   "VII", "VIII",
                                    "IX", "X",   "XI",   "XII", "XIII", "XIV", "XV"};

QString TrimRight(const QString& p_Texto)
{
    qsizetype fim = p_Texto.size();
    while (fim > 0 && p_Texto.at(fim - 1).isSpace())
        --fim;
    return p_Texto.left(fim);
}

// Writes p_Novo over the window of the same length at p_Inicio.
void Grava(QString& p_Texto, qsizetype p_Inicio, const QString& p_Novo)
{
    // Replaces exactly as many characters as p_Novo holds, so the text never changes length;
    // callers pass a window whose case has been changed.
    p_Texto.replace(p_Inicio, p_Novo.size(), p_Novo);
}

// "-ms" or "/sp" with the code ending the word ("/mstar" is not a state).
bool EhSiglaEstadoAposSeparador(const QString& p_Texto, qsizetype p_Inicio)
{
    const QString janela = p_Texto.mid(p_Inicio, 3);
    if (janela.size() < 3 || (janela.at(0) != '-' && janela.at(0) != '/'))
        return false;
    const qsizetype depois = p_Inicio + 3;
    // At the very end of the text there is nothing after the code, so "rua x/sp" still counts.
    if (depois < p_Texto.size() && p_Texto.at(depois).isLetter())
        return false;
    return SiglasEstados.contains(janela.mid(1).toUpper());
}

// The Roman numeral rule for the six characters from p_Inicio.
void AjustaNumeroRomano(QString& p_Texto, qsizetype p_Inicio)
{
    QString janela = p_Texto.mid(p_Inicio, 6);
    for (const QString& numero : NumerosRomanos) {
        const QString alvo = ' ' + numero + ' ';
        // The search ignores case, and the target needs blanks on both sides. For example, the
        // window " xii b" holds " XII " at 0, which is written back upper case.
        const qsizetype posicao = janela.indexOf(alvo, 0, Qt::CaseInsensitive);
        if (posicao >= 0) {
            Grava(p_Texto, p_Inicio + posicao, alvo);
            return;
        }
    }
    // A numeral at the very end of the text has no blank after it.
    const QString semBrancos = TrimRight(janela);
    // The window at the end is shorter and has no trailing blank: " iv" equals " IV" and is
    // written back upper case.
    for (const QString& numero : NumerosRomanos)
        if (semBrancos.compare(' ' + numero, Qt::CaseInsensitive) == 0) {
            Grava(p_Texto, p_Inicio, janela.toUpper());
            return;
        }
}

// The window rules for one position, each seeing the changes before it.
void AjustaPosicao(QString& p_Texto, qsizetype i)
{
    const QString duas = p_Texto.mid(i, 2);
    // Words are capitalised only after a blank, so a letter after an apostrophe, as in "d'ouro",
    // is raised here.
    if (duas == "'a" || duas == "'o")
        Grava(p_Texto, i, duas.toUpper());

    const QString tres = p_Texto.mid(i, 3);
    if (tres == " E ")
        Grava(p_Texto, i, tres.toLower());
    // The window is read again because the " E " rule may just have changed it.
    if (EhSiglaEstadoAposSeparador(p_Texto, i))
        Grava(p_Texto, i, p_Texto.mid(i, 3).toUpper());

    const QString quatro = p_Texto.mid(i, 4);
    if (quatro == " De " || quatro == " Da " || quatro == " Do ")
        Grava(p_Texto, i, quatro.toLower());
    if (quatro == " Br ")
        Grava(p_Texto, i, quatro.toUpper());

    const QString cinco = p_Texto.mid(i, 5);
    if (cinco == " Das " || cinco == " Dos ")
        Grava(p_Texto, i, cinco.toLower());

    AjustaNumeroRomano(p_Texto, i);
}

// Hours, minutes or seconds at a fixed position; nothing when blank or not
// made of digits.
std::optional<int> Campo(const QString& p_Texto, qsizetype p_Inicio)
{
    const QString campo = p_Texto.mid(p_Inicio, 2).trimmed();
    if (!SomenteNumeros(campo))
        return std::nullopt;
    return campo.toInt();
}

} // namespace

bool LetraPermitida(QChar p_Caractere)
{
    return LetrasPermitidas.contains(p_Caractere.toUpper());
}

bool ContemCaracteresNaoPermitidos(const QString& p_Texto)
{
    return std::any_of(p_Texto.begin(), p_Texto.end(), [](QChar c) { return !LetraPermitida(c); });
}

QString RemoveCaracteresNaoPermitidos(const QString& p_Texto)
{
    QString resultado;
    for (QChar c : p_Texto)
        if (LetraPermitida(c))
            resultado += c;
    return resultado;
}

QString MensagemCaracteresNaoPermitidos(const QString& p_Trecho)
{
    return "O texto contém caracteres não permitidos:\r\n" + p_Trecho;
}

QString CapitulaNome(const QString& p_Texto)
{
    if (p_Texto.isEmpty())
        return p_Texto;
    QString texto = p_Texto.toLower();
    // The first letter has no blank before it, so the loop below would miss it.
    texto[0] = texto.at(0).toUpper();
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (texto.at(i - 1) == ' ')
            texto[i] = texto.at(i).toUpper();

    // The length is fixed before the loop, which is valid only because Grava never changes the
    // length.
    const qsizetype tamanho = texto.size();
    for (qsizetype i = 0; i < tamanho; ++i)
        AjustaPosicao(texto, i);

    // Repeats until no pair is left: four blanks become two, then one.
    while (texto.contains("  "))
        texto.replace("  ", " ");
    // Runs after the collapse because a " Br " between double blanks only appears then. A leading
    // "Br" has no blank before it, so it is handled on its own.
    texto.replace(" Br ", " BR ");
    if (texto.startsWith("Br "))
        texto = "BR " + texto.mid(3);
    return texto;
}

std::optional<QString> TextoAtalhoPreenchimento(const QString& p_Texto, int p_TamanhoMaximo)
{
    if (p_TamanhoMaximo <= 0)
        return std::nullopt;
    if (p_Texto == "*")
        return QString(p_TamanhoMaximo, '*');
    if (p_Texto == ".")
        return QString(".-").repeated((p_TamanhoMaximo + 1) / 2).left(p_TamanhoMaximo);
    return std::nullopt;
}

THoraDigitada LeHora(const QString& p_Texto, TFormatoHora p_Formato)
{
    QString texto = p_Texto;
    // Turning colons into blanks makes "08:30" read as the fields "08" and "30", and makes a time
    // typed as only colons count as empty.
    texto.replace(':', ' ');
    if (texto.trimmed().isEmpty())
        return {.Vazia = true, .Hora = std::nullopt};

    const std::optional<int> horas = Campo(texto, 0);
    const std::optional<int> minutos = Campo(texto, 3);
    if (!horas || !minutos || *horas > 23 || *minutos > 59)
        return {};
    int segundos = 0;
    // A blank seconds field leaves the seconds at 0 rather than rejecting the time.
    if (p_Formato == TFormatoHora::fhHrMinSeg && !texto.mid(6, 2).trimmed().isEmpty()) {
        const std::optional<int> lidos = Campo(texto, 6);
        if (!lidos || *lidos > 59)
            return {};
        segundos = *lidos;
    }
    return {.Vazia = false, .Hora = QTime(*horas, *minutos, segundos)};
}

QString FormataHora(const QTime& p_Hora, TFormatoHora p_Formato)
{
    return p_Hora.toString(p_Formato == TFormatoHora::fhHrMinSeg ? "hh:mm:ss" : "hh:mm");
}
