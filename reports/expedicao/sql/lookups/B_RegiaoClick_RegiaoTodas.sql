SELECT /*PRG #6134*/ sequencial_regiao_venda "Código", NOME "Nome"
  FROM KORVU_FIN.REGIAO_VENDA
