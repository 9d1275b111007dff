<?xml version="1.0" encoding="UTF-8"?>
<!--
  Surface test result: the drive, a one-line verdict from the log, the speed
  graph and the block counters as pictures, then the log itself. The verdict
  carries a symbol beside its colour so it reads on a black-and-white print.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="bad" select="count(/KelvoraReport/REPORT/Property[contains(@Value, 'Bad block')])"/>
  <xsl:variable name="slow" select="count(/KelvoraReport/REPORT/Property[starts-with(@Value, 'Block start at ')])"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>Drive test result - <xsl:value-of select="@model"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Tahoma, sans-serif; font-size: 13px; margin: 16px; background-color: #FFFFFF; color: #000000; }
          h1 { font-size: 18px; margin: 0 0 4px 0; }
          .drive { color: #444444; margin-bottom: 10px; }
          .drive span { margin-right: 18px; }
          .verdict { padding: 6px 10px; margin: 8px 0 12px 0; border: 1px solid #999999; font-weight: bold; }
          .verdict.good { background: #E6F4EA; border-color: #4CAF50; }
          .verdict.red { background: #FDE2E1; border-color: #D32F2F; }
          /* Side by side where the window is wide enough, else one below the other: never cut. */
          .pictures { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 12px; }
          .pictures img, .overview { max-width: 100%; height: auto; }
          .log { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 12px; border-top: 1px solid #999999; margin-top: 12px; padding-top: 8px; white-space: pre-wrap; }
          .log .bad { color: #B71C1C; font-weight: bold; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="@model"/></h1>
        <div class="drive">
          <span>Serial: <xsl:value-of select="@serial"/></span>
          <span>Firmware: <xsl:value-of select="@firmware"/></span>
          <span>Sectors: <xsl:value-of select="@LBA"/></span>
          <span>Written: <xsl:value-of select="@time"/></span>
        </div>
        <xsl:choose>
          <xsl:when test="$bad &gt; 0">
            <div class="verdict red">&#10006; <xsl:value-of select="$bad"/> bad block(s) found<xsl:if test="$slow &gt; 0">, <xsl:value-of select="$slow"/> slow</xsl:if>.</div>
          </xsl:when>
          <xsl:otherwise>
            <div class="verdict good">&#10004; No bad block found<xsl:if test="$slow &gt; 0">; <xsl:value-of select="$slow"/> slow block(s) logged</xsl:if>.</div>
          </xsl:otherwise>
        </xsl:choose>
        <div class="pictures">
          <xsl:if test="REPORT/@chart">
            <img src="{REPORT/@chart}" width="420" alt="Speed graph"/>
          </xsl:if>
          <xsl:if test="REPORT/@stat">
            <img src="{REPORT/@stat}" alt="Block counters"/>
          </xsl:if>
        </div>
        <xsl:if test="REPORT/@overview">
          <p><img class="overview" src="{REPORT/@overview}" width="640" alt="Whole-test overview"/></p>
        </xsl:if>
        <div class="log">
          <xsl:for-each select="REPORT/Property">
            <xsl:choose>
              <xsl:when test="contains(@Value, 'Bad block')"><span class="bad">&#10006; <xsl:value-of select="@Value"/></span></xsl:when>
              <xsl:otherwise><xsl:value-of select="@Value"/></xsl:otherwise>
            </xsl:choose>
            <br/>
          </xsl:for-each>
        </div>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
