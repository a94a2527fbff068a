#!/usr/bin/env python3
"""Fails when source units include each other, directly or through a loop.

A unit is X.h with X.cpp and any X_<part>.cpp beside it. Only quoted includes
count; they are looked up beside the including file, then under src/.
Usage: ciclos_de_inclusao.py [REPOSITORY]
"""
import os
import re
import sys

raiz = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
pastas = ("src", "tools", "tests", "bench")

arquivos = []
for pasta in pastas:
    for base, _, nomes in os.walk(os.path.join(raiz, pasta)):
        arquivos += [os.path.join(base, n) for n in nomes if n.endswith((".h", ".cpp"))]
existentes = set(arquivos)


def unidade(caminho):
    base, _ = os.path.splitext(caminho)
    pasta, nome = os.path.split(base)
    partes = nome.split("_")
    # ufrmDMServer_Atendimento.cpp belongs to ufrmDMServer.h
    for i in range(len(partes) - 1, 0, -1):
        dono = os.path.join(pasta, "_".join(partes[:i]))
        if dono + ".h" in existentes:
            return os.path.relpath(dono, raiz)
    return os.path.relpath(base, raiz)


def resolve(origem, incluido):
    for candidato in (os.path.join(os.path.dirname(origem), incluido), os.path.join(raiz, "src", incluido),
                      os.path.join(raiz, incluido)):
        candidato = os.path.normpath(candidato)
        if candidato in existentes:
            return candidato
    return None


grafo = {}
for arquivo in arquivos:
    u = unidade(arquivo)
    grafo.setdefault(u, set())
    with open(arquivo, encoding="utf-8") as texto:
        for incluido in re.findall(r'^\s*#\s*include\s+"([^"]+)"', texto.read(), re.M):
            alvo = resolve(arquivo, incluido)
            if alvo and unidade(alvo) != u:
                grafo[u].add(unidade(alvo))



def ciclos(grafo):
    """The strongly connected components with more than one node (Tarjan, iterative)."""
    indice, baixo, pilha, na_pilha, achados = {}, {}, [], set(), []
    proximo = 0
    for inicio in sorted(grafo):
        if inicio in indice:
            continue
        trabalho = [(inicio, iter(sorted(grafo[inicio])))]
        indice[inicio] = baixo[inicio] = proximo
        proximo += 1
        pilha.append(inicio)
        na_pilha.add(inicio)
        while trabalho:
            v, filhos = trabalho[-1]
            avancou = False
            for w in filhos:
                if w not in indice:
                    indice[w] = baixo[w] = proximo
                    proximo += 1
                    pilha.append(w)
                    na_pilha.add(w)
                    trabalho.append((w, iter(sorted(grafo.get(w, ())))))
                    avancou = True
                    break
                if w in na_pilha:
                    baixo[v] = min(baixo[v], indice[w])
            if avancou:
                continue
            trabalho.pop()
            if trabalho:
                baixo[trabalho[-1][0]] = min(baixo[trabalho[-1][0]], baixo[v])
            if baixo[v] == indice[v]:
                componente = []
                while True:
                    w = pilha.pop()
                    na_pilha.discard(w)
                    componente.append(w)
                    if w == v:
                        break
                if len(componente) > 1:
                    achados.append(sorted(componente))
    return achados


# The folders under src/ are layers: they must not include each other either.
camadas = {}
for u, alvos in grafo.items():
    if u.startswith("src" + os.sep):
        origem = u.split(os.sep)[1]
        camadas.setdefault(origem, set())
        camadas[origem] |= {a.split(os.sep)[1] for a in alvos if a.startswith("src" + os.sep)} - {origem}

falhas = 0
for ciclo in ciclos(grafo):
    print("include loop: " + " -> ".join(ciclo))
    falhas += 1
for ciclo in ciclos(camadas):
    print("folder loop under src/: " + " -> ".join(ciclo))
    falhas += 1
print("%d units in %d folders under src/, %d loops" % (len(grafo), len(camadas), falhas))
sys.exit(1 if falhas else 0)
