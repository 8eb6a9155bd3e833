SELECT /*PRG #6134*/ rv.sequencial_regiao_venda "Código", rv.nome "Descricao"
  FROM KORVU_FIN.REGIAO_VENDA rv
      ,KORVU_FIN.REGIAO_USUARIO ru
 WHERE rv.sequencial_regiao_venda = ru.sequencial_regiao_venda
   AND ru.usuario = user
